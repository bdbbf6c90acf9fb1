// The page's scripts and style sheet, compiled into the program (see web/embed_web.cmake): the chart
// scripts of the pinned npm packages vega, vega-lite and vega-embed, the page's own script and its style.
#pragma once

#include <string_view>

namespace tavril::report {

extern const std::string_view kVegaScript;
extern const std::string_view kVegaLiteScript;
extern const std::string_view kVegaEmbedScript;
extern const std::string_view kPageScript;
extern const std::string_view kPageStyle;
extern const char* const kVegaVersion;
extern const char* const kVegaLiteVersion;
extern const char* const kVegaEmbedVersion;

}  // namespace tavril::report
