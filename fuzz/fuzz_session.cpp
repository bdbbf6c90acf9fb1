// Fuzz target: a whole session on the demo databank, driven by arbitrary answer bytes. The session runs
// in process through runTavril with string streams, in the demo databank's directory (built once per
// process); the dead-loop guard and the end of the answers end every run.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "driver/driver.h"
#include "fuzz_support.h"

namespace {
/// Longest answer text tried: a session's answers are a few hundred bytes.
constexpr std::size_t kMaxInput = 4096;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (chdir(tavril::fuzz::demoBankDirectory().c_str()) != 0) {
    std::perror("chdir");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return -1;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  const int status = tavril::runTavril(in, out);
  // Every end the program brings about has status 0 or 1.
  if (status != 0 && status != 1) __builtin_trap();
  const std::string text = out.str();
  // A run-time failure names what happened; "ERROR: " followed by a C++ exception text would be a fault.
  if (text.find(" ERROR: bad layout") != std::string::npos || text.find(" ERROR: layout") != std::string::npos ||
      text.find("ERROR: OUT OF MEMORY") != std::string::npos)
    __builtin_trap();
  return 0;
}
