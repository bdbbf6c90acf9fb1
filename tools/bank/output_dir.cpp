#include "output_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

#include "writer.h"

namespace bank {

namespace fs = std::filesystem;

namespace {

/// Prefix of the staging directories inside a target.
constexpr const char* kStagingPrefix = ".tavril-bank-build-";

fs::path makeStaging(const fs::path& target) {
  std::string pattern = (target / (std::string(kStagingPrefix) + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw WriteError(target.string() + ": cannot create a staging directory: " + std::error_code(errno, std::generic_category()).message());
  }
  return pattern;
}

/// A name that a list of written files may hold: a plain file name of the directory itself. A line
/// that reaches elsewhere ("../x", "a/b") is never acted on.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && !name.starts_with(kStagingPrefix) && name != kWrittenFilesList;
}

std::set<std::string> readWrittenList(const fs::path& target) {
  std::set<std::string> names;
  std::ifstream in(target / kWrittenFilesList, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (isPlainName(line)) names.insert(line);
  }
  return names;
}

/// Writes the list beside its place and renames it into place.
void writeWrittenList(const fs::path& target, const fs::path& staging, const std::set<std::string>& names) {
  const fs::path staged = staging / kWrittenFilesList;
  OutFile f(staged);
  for (const std::string& name : names) f.write(name + "\n");
  f.close();
  std::error_code ec;
  fs::rename(staged, target / kWrittenFilesList, ec);
  if (ec) throw WriteError("cannot write " + (target / kWrittenFilesList).string() + ": " + ec.message());
}

/// The message of a failure inside the staging directory, naming the file by its place in the target.
std::string inTarget(std::string message, const fs::path& staging, const fs::path& target) {
  const std::string from = staging.string();
  for (std::size_t at; (at = message.find(from)) != std::string::npos;) message.replace(at, from.size(), target.string());
  return message;
}

}  // namespace

void writeIntoDirectory(const fs::path& target, const std::vector<fs::path>& inputs,
                        const std::function<void(const fs::path& staging)>& write) {
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  bool created = false;
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) throw WriteError(target.string() + ": exists and is not a directory");
  } else {
    fs::create_directory(target, ec);
    if (ec) throw WriteError(target.string() + ": cannot create the directory: " + ec.message());
    created = true;
  }
  const fs::path staging = makeStaging(target);
  // Whatever ends the run early takes the staging directory with it, and a directory made for the run.
  auto giveUp = [&]() {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    if (created) fs::remove(target, ignored);
  };
  std::set<std::string> written;
  try {
    write(staging);
    for (const auto& entry : fs::directory_iterator(staging)) {
      if (entry.is_regular_file()) written.insert(entry.path().filename().string());
    }
    for (const std::string& name : written) {
      for (const fs::path& input : inputs) {
        if (fs::equivalent(input, target / name, ec)) {
          throw WriteError((target / name).string() + ": is the source; the build writes a file of that name");
        }
      }
    }
  } catch (const WriteError& e) {
    giveUp();
    throw WriteError(inTarget(e.what(), staging, target));
  } catch (...) {
    giveUp();
    throw;
  }

  // The list names the files of both runs until the new files are in place, so that a run broken off
  // half way still knows every file the tool wrote.
  const std::set<std::string> earlier = readWrittenList(target);
  std::set<std::string> both = earlier;
  both.insert(written.begin(), written.end());
  try {
    writeWrittenList(target, staging, both);
    for (const std::string& name : written) {
      fs::rename(staging / name, target / name, ec);
      if (ec) throw WriteError("cannot move " + (target / name).string() + " into place: " + ec.message());
    }
    for (const std::string& name : earlier) {
      if (written.count(name) != 0) continue;
      const fs::path old = target / name;
      // Only a file the tool wrote: a directory or link put there since then stays.
      if (fs::is_regular_file(fs::symlink_status(old, ec))) {
        fs::remove(old, ec);
        if (ec) throw WriteError("cannot remove " + old.string() + ", which the build no longer writes: " + ec.message());
      }
    }
    writeWrittenList(target, staging, written);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    throw;
  }
  fs::remove_all(staging, ec);
  if (ec) throw WriteError("cannot remove the staging directory " + staging.string() + ": " + ec.message());
}

}  // namespace bank
