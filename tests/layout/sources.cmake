# Tests of the line-layout interpreter and the text routines beside it, listed explicitly.
list(APPEND TAVRIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_gfortran_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp)
