list(APPEND TAVRIL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/component_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pure_component.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/references.cpp
  ${CMAKE_CURRENT_LIST_DIR}/storage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support.cpp)
