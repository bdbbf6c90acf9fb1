// Writing the files of a directory without touching the files the tool did not write there: each file
// is prepared beside its target and then moved into place. Every verb of the tool that writes a
// directory goes through here.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bank {

/// The file, in a directory the tool writes, that lists the files it wrote there, one name per line. A
/// later run removes those of them that it no longer writes, and nothing else.
inline constexpr const char* kWrittenFilesList = ".tavril-bank-files";

/// Writes files into `target` (created when missing; refused when it is a file): `write` puts them into
/// a staging directory inside `target`, and only when it has finished is each file moved into place.
/// Files of the directory that the tool did not write are left alone; those that an earlier run listed
/// and this one no longer writes are removed. A failure while writing leaves the directory as it was.
/// The run is refused, before anything is moved, when one of the files it writes would replace one of
/// `inputs` (the source it reads). Throws WriteError with a one-line message naming the file.
void writeIntoDirectory(const std::filesystem::path& target, const std::vector<std::filesystem::path>& inputs,
                        const std::function<void(const std::filesystem::path& staging)>& write);

}  // namespace bank
