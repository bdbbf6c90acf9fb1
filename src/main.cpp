// tavril: retrieves mixture data from the databank files named in TAVRIL.NAM and writes a DRS input file.
#include <malloc.h>
#include <signal.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "driver/command_line.h"

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) makes a write fail with EFBIG, which is reported like any other
  // failure to write a file, instead of ending the program without a word.
  signal(SIGXFSZ, SIG_IGN);
  // Memory freed is given back to the system beyond 128 KiB of free room at the top of a heap. The
  // default threshold grows with every large block freed, and the heaps of the worker threads then keep
  // the room of every chunk a scan once held.
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  std::ios::sync_with_stdio(false);
  const std::vector<std::string_view> args(argc > 0 ? argv + 1 : argv, argv + argc);
  return tavril::runCommandLine(args, TAVRIL_VERSION, std::cin, std::cout, std::cerr);
}
