# The databank tool. It has its own record layout code and does not link the program's library.
find_package(yaml-cpp REQUIRED)
find_package(CLI11 REQUIRED)
add_executable(tavril-bank
  tools/bank/main.cpp
  tools/bank/model.cpp
  tools/bank/source.cpp
  tools/bank/writer.cpp
  tools/bank/dump.cpp
  tools/bank/synth.cpp)
target_link_libraries(tavril-bank PRIVATE yaml-cpp CLI11::CLI11)
