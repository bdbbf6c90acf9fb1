// Seeded synthetic VLE databanks for benchmarks, written with flat memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace bank {

struct SynthOptions {
  std::uint64_t seed = 0;
  long long datasets = 0;
  long long components = 0;
  std::string out;
  long long pairA = 0, pairB = 0;
  long long pairDatasets = 0;
};

/// Writes a whole databank directory (component list, pure-component file, VLE files) into `dir`.
void writeSynthetic(const SynthOptions& o, const std::filesystem::path& dir);

}  // namespace bank
