// The report page's scripts for the fuzz target: empty, so that each input does not copy the chart
// libraries into its page. The page around them is the real one.
#include "web_assets.h"

namespace tavril::report {

const std::string_view kVegaScript;
const std::string_view kVegaLiteScript;
const std::string_view kVegaEmbedScript;
const std::string_view kVegaInterpreterScript;
const std::string_view kPageScript;
const std::string_view kPageStyle;
const char* const kVegaVersion = "";
const char* const kVegaLiteVersion = "";
const char* const kVegaEmbedVersion = "";
const char* const kVegaInterpreterVersion = "";
const char* const kVegaScriptHash = "";
const char* const kVegaLiteScriptHash = "";
const char* const kVegaEmbedScriptHash = "";
const char* const kVegaInterpreterScriptHash = "";
const char* const kPageScriptHash = "";
const char* const kPageStyleHash = "";

}  // namespace tavril::report
