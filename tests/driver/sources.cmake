# Tests of this subsystem, listed explicitly.
list(APPEND TAVRIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/regression_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_session_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/retrieve_session_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/retrieve_command_test.cpp)
