# Tests of this subsystem, listed explicitly.
list(APPEND TAVRIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/in_order_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/worker_threads_test.cpp)
list(APPEND TAVRIL_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/no_threads_session_test.cpp)
