list(APPEND TAVRIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/selection_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_harness.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_text.cpp)
