list(APPEND TAVRIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/vle_scan_session_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vle_session_test.cpp)
