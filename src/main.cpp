// tavril: retrieves mixture data from the databank files named in TAVRIL.NAM and writes a DRS input file.
#include <iostream>

#include "session/driver.h"

int main() {
  std::ios::sync_with_stdio(false);
  return tavril::runTavril(std::cin, std::cout);
}
