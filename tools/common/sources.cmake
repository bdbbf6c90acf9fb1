# What the tools share: the one error type of their one-line failures, the one way they write a file
# (beside its target, then renamed into place) and the one way they read bytes that are not UTF-8.
# A library of its own that every tool links; the program itself does not.
set(TAVRIL_TOOLS_COMMON_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pending_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utf8.cpp)
