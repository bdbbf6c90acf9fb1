# Tests of this subsystem, listed explicitly (the DRS frame's test lives with the search tests' sources).
list(APPEND TAVRIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/selection_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/selection_session_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../search/drs_frame_test.cpp)
