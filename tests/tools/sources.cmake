# Tests of the databank tool, listed explicitly. They run the built tavril-bank.
list(APPEND TAVRIL_TEST_SOURCES
  tests/tools/bank_layout_test.cpp
  tests/tools/bank_cli_test.cpp
  tests/tools/units_test.cpp
  tests/tools/thermoml_session_test.cpp
  tests/tools/thermoml_import_test.cpp
  tests/tools/bank_export_test.cpp
  tests/tools/thermoml_damage_test.cpp
  tests/tools/bank_units_test.cpp
  tests/tools/bank_check_test.cpp
  tests/tools/bank_switch_test.cpp
  tests/tools/tool_outputs_test.cpp
  tests/tools/tool_errors_test.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/report/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/fit/sources.cmake)
