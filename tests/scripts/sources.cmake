# Tests of the project's scripts, listed explicitly.
list(APPEND TAVRIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/check_layers_test.cpp)
