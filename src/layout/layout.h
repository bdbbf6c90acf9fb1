// Line layouts: the one formatter and reader of the program's line-layout notation
// (nX, 'text', Aw, A, Iw, Fw.d, Ew.d, /, $, n(...), repeat counts).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavril {

/// One value handed to a layout or read by it: an integer, a real or a text.
using LayoutValue = std::variant<std::int64_t, double, std::string>;

/// A layout text that is not valid notation, or a value of the wrong kind for its field.
/// This is a programming error in the caller, never a reaction to outside input.
class LayoutError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// A parsed line layout. Parse once, use many times; immutable after construction.
class Layout {
 public:
  /// Parses a layout written as in the notation, e.g. "1X,I3,4X,A5,2X,I4" (without outer parentheses;
  /// a layout given in parentheses, "(I5)", is accepted too). Throws LayoutError on bad notation.
  explicit Layout(std::string_view notation);
  ~Layout();
  Layout(const Layout&);
  Layout& operator=(const Layout&);
  Layout(Layout&&) noexcept;
  Layout& operator=(Layout&&) noexcept;

  /// Writes the values with the layout. Every line written ends with '\n' except the last one when the
  /// layout's '$' was reached. When the values run out, the line ends before the first value field that
  /// has nothing left to print. More values than fields: the layout is used again from its last top-level
  /// group (or from its start) on a new line, as Fortran format reversion does.
  /// Integers are accepted by F and E fields; reals by I fields are a LayoutError; texts only in A fields.
  std::string format(std::span<const LayoutValue> values) const;
  std::string format(std::initializer_list<LayoutValue> values) const;
  std::string format() const;
  /// Writes the values with the layout as format does, behind the text `out` already holds: a writer
  /// that collects many lines formats them into one string without a string per line.
  void formatTo(std::string& out, std::span<const LayoutValue> values) const;

  /// Reads one line with the layout. Returns false (and leaves `values` holding what was read before the
  /// bad field) when a numeric field is not a number; true otherwise. A field is an integer for Iw, a real
  /// for Fw.d/Ew.d and a text for Aw/A (A without width takes the rest of the line). Blanks inside numeric
  /// fields are ignored, an all-blank field reads as 0, a short line reads as blanks. '/' is not allowed.
  /// What `values` held before is written over (its texts' room is used again).
  bool read(std::string_view line, std::vector<LayoutValue>& values) const;

  const std::string& notation() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Convenience accessors for read results.
inline std::int64_t asInt(const LayoutValue& v) { return std::get<std::int64_t>(v); }
inline double asReal(const LayoutValue& v) { return std::get<double>(v); }
inline const std::string& asText(const LayoutValue& v) { return std::get<std::string>(v); }

}  // namespace tavril
