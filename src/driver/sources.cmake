list(APPEND TAVRIL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/regression.cpp
  ${CMAKE_CURRENT_LIST_DIR}/retrieve.cpp)
