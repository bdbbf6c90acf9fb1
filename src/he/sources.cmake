list(APPEND TAVRIL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/excess_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/he_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/he_search.cpp)
