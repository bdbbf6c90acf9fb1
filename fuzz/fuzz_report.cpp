// Fuzz target: the report of a DRS input file. The input is the file's text: it goes through the DRS
// reader, the consistency tests of every data group, the JSON results and the page (with the chart
// scripts left out, see report_web_stub.cpp). Besides crashes and sanitizer reports it checks what the
// report promises: the JSON holds no NaN or infinity, and nothing from the file adds a script element.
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
  const std::string json = tavril::report::jsonText(tavril::report::resultsJson(report), 1);
  if (json.find("NaN") != std::string::npos || json.find("Infinity") != std::string::npos) std::abort();
  const std::string page = tavril::report::htmlPage(report);
  std::size_t scripts = 0;
  for (std::size_t at = page.find("<script"); at != std::string::npos; at = page.find("<script", at + 1)) ++scripts;
  // Three library scripts, the data and the page's script.
  if (scripts != 5) std::abort();
  return 0;
}
