list(APPEND TAVRIL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/excess_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/excess_writer.cpp)
