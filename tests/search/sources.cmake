# Tests of this subsystem, listed explicitly.
list(APPEND TAVRIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bound_session_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listing_test.cpp)
