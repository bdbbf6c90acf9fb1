# Tests of the report tool: the DRS reader and the consistency tests through its library, and the built
# tavril-report as whole commands (damaged files, and the page in headless Chromium).
list(APPEND TAVRIL_TEST_SOURCES
  tests/tools/report/report_support.cpp
  tests/tools/report/consistency_test.cpp
  tests/tools/report/drs_reader_test.cpp
  tests/tools/report/report_cli_test.cpp
  tests/tools/report/report_browser_test.cpp)
