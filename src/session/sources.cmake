list(APPEND TAVRIL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/answerer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drs_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/labels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/retrieve_answerer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scratch_file.cpp)
