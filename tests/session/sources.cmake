# Tests of this subsystem, listed explicitly.
list(APPEND TAVRIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dialogue_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/labels_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replay_session_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_transcript_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scratch_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_files_test.cpp)
list(APPEND TAVRIL_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/hardening_test.cpp)
