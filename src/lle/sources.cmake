list(APPEND TAVRIL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lle_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lle_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lle_writer.cpp)
