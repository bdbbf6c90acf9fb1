# Tests of the HE and CPE databanks, which share their record, reader and data group writer, listed
# explicitly: the readers alone, and whole sessions of both searches.
list(APPEND TAVRIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/excess_reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/excess_session_test.cpp)
