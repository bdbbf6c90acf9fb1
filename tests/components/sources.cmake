# Tests of this subsystem, listed explicitly.
list(APPEND TAVRIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/selection_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/labels_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/search/drs_frame_test.cpp)
list(APPEND TAVRIL_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/selection_session_test.cpp)
