# Tests of what the HE and CPE databanks share, listed explicitly.
list(APPEND TAVRIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/excess_reader_test.cpp)
