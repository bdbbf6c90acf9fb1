# Tests of the databank tool, listed explicitly. They run the built tavril-bank.
list(APPEND TAVRIL_TEST_SOURCES
  tests/tools/bank_layout_test.cpp
  tests/tools/bank_cli_test.cpp
  tests/tools/units_test.cpp
  tests/tools/bank_units_test.cpp
  tests/tools/bank_check_test.cpp)
