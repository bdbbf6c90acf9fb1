list(APPEND TAVRIL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/vle_block.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vle_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vle_writer.cpp)
