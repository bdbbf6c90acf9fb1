// The report of a DRS input file: the file's model with the tests of every data group, and the two
// forms it is written in (the HTML page and the JSON results).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "consistency.h"
#include "drs_model.h"

namespace tavril::report {

struct Report {
  std::string fileName;  // as the user named it, shown in the page
  DrsFile file;
  std::vector<GroupTests> tests;  // one per data group
  /// The results of a fit of the file's models (tavril-fit --json), checked by checkFit; null without one.
  nlohmann::json fit;
};

/// Checks a fit's results against the report's file: the form the fit writes (models, their parameters
/// and groups) and that every group it names is a data group of the file. Throws std::runtime_error with
/// one line saying what is wrong.
void checkFit(const Report& report, const nlohmann::json& fit);

/// A boolean of a fit's results, or `otherwise` where the key is missing or holds something else.
bool fitFlag(const nlohmann::json& object, const char* key, bool otherwise);

/// The fitted groups of a data group: (model name, the fit's group) for every model that used it.
std::vector<std::pair<std::string, const nlohmann::json*>> fittedGroups(const Report& report, const std::string& group);

/// Reads the file's text and runs the tests of every data group; throws ReadError.
Report buildReport(const std::string& fileName, std::string_view text);

/// The results for scripts: {"groups": [{"name", "databank", "components", "kind", "points", "tests"}]}.
nlohmann::json resultsJson(const Report& report);

/// JSON text; invalid UTF-8 from the file is replaced, never passed on.
std::string jsonText(const nlohmann::json& value, int indent);

/// JSON text that is safe inside an HTML <script> element: "<", ">", "&", U+2028 and U+2029 are written as
/// \\u escapes, so that no "</script>" or "<!--" from a file's comment can end or change the element.
std::string scriptSafeJson(const nlohmann::json& value);

/// Text as it may stand in a chart spec, where Vega and Vega-Lite build expressions from titles, legend
/// entries and tooltip keys: every text from the file that reaches a chart goes through here. Bytes
/// that are not UTF-8 become U+FFFD; control characters and the line separators U+0085, U+2028 and
/// U+2029 (line ends to the expression parser) become blanks; the backslash, which Vega-Lite passes
/// into its expressions unescaped before an escaped quote, becomes U+29F5 (reverse solidus operator);
/// a text beyond kLongestChartText characters is cut with "…" (the chart's tooltip holds it whole).
std::string chartText(std::string_view text);
inline constexpr std::size_t kLongestChartText = 60;

/// Text for HTML element content and quoted attribute values.
std::string htmlEscaped(std::string_view text);

/// The charts of one data group: [{"id", "title", "series": [...], "spec": {...}}].
nlohmann::json chartsOf(const Report& report, std::size_t group, std::size_t& nextId);

/// The whole self-contained page.
std::string htmlPage(const Report& report);

}  // namespace tavril::report
