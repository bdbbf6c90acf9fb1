# Tests of this subsystem, listed explicitly.
list(APPEND TAVRIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gle_property_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gle_session_test.cpp)
