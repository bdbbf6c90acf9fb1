// Files a tool writes whole or not at all: the new text goes into a file beside its target, which is
// renamed onto the target only when it is complete. A target named by a symbolic link is the file the
// link points to: that file is replaced and the link stays.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "file_error.h"

namespace tavril::tools {

/// The file that writing to `named` replaces: symbolic links followed to the file they point to (which
/// need not exist yet), relative links from the directory of the link. A chain of links that goes on
/// for ever is taken as it stands; opening it then fails.
std::filesystem::path writeTarget(const std::filesystem::path& named);

/// A new file beside its target, removed again unless it is committed. A target that is a device or a
/// pipe is written directly instead.
class PendingFile {
 public:
  /// Creates the new file beside the target of `named` (see writeTarget). Throws FileError.
  explicit PendingFile(const std::filesystem::path& named);
  /// The same, with the whole text written and the file finished.
  PendingFile(const std::filesystem::path& named, std::string_view text);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  PendingFile(PendingFile&& other) noexcept;

  /// Appends text. Throws FileError naming the file as the user named it.
  void write(std::string_view text);
  /// Closes the new file: a failure to write it shows here at the latest. Throws FileError.
  void finish();
  /// The new file, for a look at it before it is committed ("" for a device written directly).
  const std::filesystem::path& temporary() const { return temporary_; }
  /// Renames the finished file onto its target. Throws FileError.
  void commit();

 private:
  friend void commitAll(std::span<PendingFile* const> files);
  [[noreturn]] void fail(const std::string& why);

  std::filesystem::path named_;   // as the user named it: messages say this
  std::filesystem::path target_;  // after symbolic links
  std::filesystem::path temporary_;
  int fd_ = -1;
  bool direct_ = false;  // a device or pipe, written as it is
};

/// Puts every file in place, or none of them: the files they replace are kept aside under a second
/// name until all are in place, and put back when one cannot be. Each file is finished first. Throws
/// FileError.
void commitAll(std::span<PendingFile* const> files);

/// Writes `text` beside the target of `named` and renames it into place, so that the target is either
/// as it was or complete. `check`, when given, looks at the finished new file first and throws to keep
/// the target as it was. Throws FileError (or what `check` throws).
void replaceFile(const std::filesystem::path& named, std::string_view text,
                 const std::function<void(const std::filesystem::path& written)>& check = {});

/// Makes the file-size limit (ulimit -f) an ordinary write error (EFBIG, "File too large") instead of a
/// signal that ends the program without a word and leaves its new files behind. Called first in main.
void ignoreFileSizeSignal();

}  // namespace tavril::tools
