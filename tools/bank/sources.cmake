# The databank tool. It has its own record layout code and does not link the program's library. Its
# routines are a library of their own (the tests and the fuzz targets link it); main.cpp only parses
# the command line.
find_package(yaml-cpp REQUIRED)
find_package(CLI11 REQUIRED)
find_package(PkgConfig REQUIRED)
# udunits2 (Debian libudunits2-dev): parsing and conversion of unit texts.
pkg_check_modules(UDUNITS2 REQUIRED IMPORTED_TARGET udunits)
# pugixml (Debian libpugixml-dev): reading ThermoML files.
find_package(pugixml REQUIRED)
# Eigen (Debian libeigen3-dev): the least-squares fit of imported vapour pressures.
find_package(Eigen3 REQUIRED NO_MODULE)
set(TAVRIL_BANK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/source_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/units.cpp
  ${CMAKE_CURRENT_LIST_DIR}/writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/synth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_dir.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thermoml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_join.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_compounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_constants.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_banks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import.cpp
  ${CMAKE_CURRENT_LIST_DIR}/source_merge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/source_duplicates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands.cpp)
# nlohmann-json (Debian nlohmann-json3-dev): the JSON export.
find_package(nlohmann_json REQUIRED)
set(TAVRIL_BANK_LIBRARIES yaml-cpp PkgConfig::UDUNITS2 pugixml::pugixml nlohmann_json::nlohmann_json Eigen3::Eigen)
