// The component list: per DDB number its number column, alias, formula, CAS number and name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavril {

class Console;
struct FileSet;

/// One text column of the component list: fixed-width, blank-padded entries kept in one block of
/// characters, so that a list of 7560 entries costs one allocation per column.
class TextColumn {
 public:
  TextColumn(std::size_t width, std::size_t entries) : width_(width), entries_(entries), text_(width * entries, ' ') {}
  /// A column holding the given texts, each blank-padded to the length of the longest.
  TextColumn(const std::vector<std::string>& texts);  // NOLINT: implicit on purpose
  /// Entry i; an index past the column gives an empty text.
  const std::string_view operator[](std::size_t i) const {
    return i < entries_ ? std::string_view(text_).substr(i * width_, width_) : std::string_view();
  }
  /// Stores a text as entry i, blank-padded or cut to the width.
  void set(std::size_t i, std::string_view value);
  std::size_t size() const { return entries_; }
  std::size_t width() const { return width_; }

 private:
  std::size_t width_;
  std::size_t entries_;
  std::string text_;
};

struct ComponentList {
  /// Largest DDB number the list can hold.
  static constexpr std::int64_t MAXL = 7560;
  // Parallel columns indexed by DDB number 1..MAXL (index 0 unused). Empty entries: 0 and blanks.
  std::vector<std::int16_t> number = std::vector<std::int16_t>(MAXL + 1, 0);
  TextColumn alias{16, MAXL + 1};
  TextColumn formula{12, MAXL + 1};
  TextColumn cas{11, MAXL + 1};
  TextColumn name{48, MAXL + 1};
};

/// Loads the component list file (name file line 5; line k describes DDB number k) into a component
/// list; a list longer than MAXL is reported on the console.
void RDPCN(const FileSet& files, ComponentList& list, Console& console);

}  // namespace tavril
