# Tests of the fit tool: the models and bubble points through its library, the fits against the
# independent figures of fit_reference.py (kept in data/fit_reference.json), and the built tavril-fit
# as whole commands on the demo's DRS file.
list(APPEND TAVRIL_TEST_SOURCES
  tests/tools/fit/thermo_test.cpp
  tests/tools/fit/fit_reference_test.cpp
  tests/tools/fit/fit_cli_test.cpp)
