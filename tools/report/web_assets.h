// The page's scripts and style sheet, compiled into the program (see web/embed_web.cmake): the chart
// scripts of the pinned npm packages vega, vega-lite, vega-embed and vega-interpreter, the page's own script and its style.
#pragma once

#include <string_view>

namespace tavril::report {

extern const std::string_view kVegaScript;
extern const std::string_view kVegaLiteScript;
extern const std::string_view kVegaEmbedScript;
extern const std::string_view kPageScript;
extern const std::string_view kVegaInterpreterScript;
extern const std::string_view kPageStyle;
/// 'sha256-...' of each inline script and of the style sheet, for the page's content security policy.
extern const char* const kVegaScriptHash;
extern const char* const kVegaLiteScriptHash;
extern const char* const kVegaEmbedScriptHash;
extern const char* const kVegaInterpreterScriptHash;
extern const char* const kPageScriptHash;
extern const char* const kPageStyleHash;
extern const char* const kVegaInterpreterVersion;
extern const char* const kVegaVersion;
extern const char* const kVegaLiteVersion;
extern const char* const kVegaEmbedVersion;

}  // namespace tavril::report
