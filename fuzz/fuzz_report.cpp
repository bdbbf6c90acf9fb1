// Fuzz target: the report of a DRS input file. The input is the file's text: it goes through the DRS
// reader, the consistency tests of every data group, the JSON results and the page (with the chart
// scripts left out, see report_web_stub.cpp). Besides crashes and sanitizer reports it checks what the
// report promises: a test that says it was computed has finite figures, the JSON is valid JSON (it
// cannot hold NaN), and nothing from the file adds a script element to the page.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "drs_reader.h"
#include "report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tavril::report::Report report;
  try {
    report = tavril::report::buildReport("fuzz.inp", text);
  } catch (const tavril::report::ReadError& e) {
    if (e.line() < 1) std::abort();
    return 0;
  }
  for (const tavril::report::GroupTests& t : report.tests) {
    if (t.area.computed && (!std::isfinite(t.area.d) || (t.area.j && !std::isfinite(*t.area.j)))) std::abort();
    if (t.point.computed && (!std::isfinite(t.point.meanAbsDy) || !std::isfinite(t.point.rmsResidual))) std::abort();
  }
  const std::string json = tavril::report::jsonText(tavril::report::resultsJson(report), 1);
  if (!nlohmann::json::accept(json)) std::abort();
  const std::string page = tavril::report::htmlPage(report);
  std::size_t scripts = 0;
  for (std::size_t at = page.find("<script"); at != std::string::npos; at = page.find("<script", at + 1)) ++scripts;
  // Four library scripts, the data and the page's script.
  if (scripts != 6) std::abort();
  return 0;
}
