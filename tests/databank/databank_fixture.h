// Small helpers for the databank reader tests: a session on string streams, files written byte by byte,
// and a working-directory switch for the routines that open files by relative name.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits.h>
#include <sstream>
#include <string>
#include <vector>

#include "session/run_end.h"
#include "state/session.h"
#include "support/session_harness.h"
#include "support/text_columns.h"

namespace tavril::testing {

/// A session whose console reads from and writes to strings.
struct ConsoleSession {
  std::istringstream in;
  std::ostringstream out;
  Session s{in, out};

  /// The console text written so far; clears it.
  std::string takeOutput() {
    std::string text = out.str();
    out.str("");
    return text;
  }
};

/// Changes into a directory for the lifetime of the object.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& dir) {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) != nullptr) previous_ = buffer;
    if (::chdir(dir.c_str()) != 0) ADD_FAILURE() << "cannot change into " << dir;
  }
  ~WorkingDirectory() {
    if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot change back";
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::string previous_;
};

using ByteString = std::vector<std::uint8_t>;

/// Stores a value little-endian at a byte offset, growing the buffer when needed.
inline void storeLE(ByteString& b, std::size_t offset, std::uint64_t value, std::size_t size) {
  if (b.size() < offset + size) b.resize(offset + size, 0);
  for (std::size_t i = 0; i < size; ++i) b[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline void storeI64(ByteString& b, std::size_t offset, std::int64_t v) {
  storeLE(b, offset, static_cast<std::uint64_t>(v), 8);
}
inline void storeF32(ByteString& b, std::size_t offset, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  storeLE(b, offset, bits, 4);
}
inline void storeF64(ByteString& b, std::size_t offset, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  storeLE(b, offset, bits, 8);
}

inline std::string asString(const ByteString& b) { return std::string(b.begin(), b.end()); }

/// An integer right-aligned in w columns (the test's own writer of I fields).
inline std::string fieldI(long long v, int w) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*lld", w, v);
  return buffer;
}

/// Runs f and expects it to end the run with the given status and message.
inline void expectRunEnd(const std::function<void()>& f, int status, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "the run did not end; expected: " << message;
  } catch (const RunEnd& e) {
    EXPECT_EQ(e.status(), status);
    EXPECT_EQ(std::string(e.what()), message);
  }
}

}  // namespace tavril::testing
