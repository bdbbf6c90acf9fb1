// Reading a databank directory back into the source format.
#pragma once

#include <filesystem>
#include <string>

namespace bank {

/// The source text that builds `dir` again byte for byte (for directories this tool wrote).
std::string dumpDirectory(const std::filesystem::path& dir);

}  // namespace bank
