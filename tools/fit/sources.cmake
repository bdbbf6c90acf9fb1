# The fit tool. It reads DRS input files with the report's reader (and its own reader of the PROP-DATA
# constants, PARAMETERS, PROPERTIES and CASE paragraphs) and fits with Ceres Solver (Debian
# libceres-dev): automatic derivatives, and the Schur complement for the points' own unknowns.
find_package(Ceres REQUIRED)
set(TAVRIL_FIT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/fit_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fit_output.cpp)
set(TAVRIL_FIT_LIBRARIES tavril_report_lib Ceres::ceres)
