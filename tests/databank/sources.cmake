# Tests of this subsystem, listed explicitly.
list(APPEND TAVRIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/component_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_set_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_scan_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/references_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/storage_test.cpp)
