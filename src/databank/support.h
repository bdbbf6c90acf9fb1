// Our own small support layer: date and time texts, the installation name, and reading
// the component property file by record.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tavril {

class RecordFile;

struct SupportLibrary {
  std::string date = "        ";        // 8 characters, e.g. "22/12/26"
  std::string time = "            ";    // 12 characters, e.g. "03:25:00.00 "
  std::string installation = "        ";  // 8 characters, from a build-time setting
};

/// Sets up the support layer and fetches the date and time texts.
void INILIB(SupportLibrary& support);
/// Copies `count` 8-byte words (at most 420) of record `start` of the component property file into
/// `dest`; a record past the end of the file reads as zero words. `mode` is not used.
void DMS_READDR(RecordFile& file, std::span<double> dest, std::int64_t count, std::int64_t start, std::int64_t mode);
/// The same words as raw 8-byte integers (for the directory words holding counts and names).
void DMS_READDR(RecordFile& file, std::span<std::uint64_t> dest, std::int64_t count, std::int64_t start, std::int64_t mode);

/// Component property file record length in bytes (420 words of 8 bytes).
inline constexpr std::size_t kPropertyRecordLength = 3360;

}  // namespace tavril
