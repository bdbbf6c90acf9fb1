// Helpers shared by the fuzz targets: splitting an input into parts, a per-process temporary
// directory, and the demo databank built once per process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavril::fuzz {

/// Reads an input as a sequence of parts: each part but the last is preceded by its length as a
/// 2-byte little-endian number (cut to what is left); the last part is the rest of the input.
class InputParts {
 public:
  InputParts(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  /// One byte (0 when the input is used up).
  std::uint8_t byte();
  /// An 8-byte little-endian integer made of up to 8 bytes of the input.
  std::int64_t integer();
  /// A part with a length prefix.
  std::string_view part();
  /// Everything not used yet.
  std::string_view rest();
  bool empty() const { return pos_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

/// The process's temporary directory, created on first use and removed at exit.
const std::string& processDirectory();

/// Writes a file of the given bytes (replacing it).
void writeFile(const std::string& path, std::string_view bytes);

/// The bytes of a file.
std::string readFile(const std::string& path);

/// Copies a file.
void copyFile(const std::string& from, const std::string& to);

/// The directory of the demo databank, built once per process with the databank tool (the
/// TAVRIL_BANK_BIN environment variable names another tool than the one built with the targets).
const std::string& demoBankDirectory();

}  // namespace tavril::fuzz
