list(APPEND TAVRIL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/act_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/act_writer.cpp)
