list(APPEND TAVRIL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gle_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gle_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gle_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gle_volume.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gle_writer.cpp)
