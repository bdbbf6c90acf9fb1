// tavril: retrieves mixture data from the databank files named in TAVRIL.NAM and writes a DRS input file.
#include <iostream>
#include <string_view>
#include <vector>

#include "session/command_line.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string_view> args(argc > 0 ? argv + 1 : argv, argv + argc);
  return tavril::runCommandLine(args, TAVRIL_VERSION, std::cin, std::cout, std::cerr);
}
