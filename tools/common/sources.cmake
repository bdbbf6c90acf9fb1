# What the tools share: the one error type of their one-line failures, and the one way they write a
# file (beside its target, then renamed into place). A library of its own that every tool links; the
# program itself does not.
set(TAVRIL_TOOLS_COMMON_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pending_file.cpp)
