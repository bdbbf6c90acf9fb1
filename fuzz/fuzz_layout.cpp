// Fuzz target: the line-layout interpreter. Layout notations, values and input lines come from the
// fuzzer; so do the counts from which the program builds layouts at run time.
//
// Input: one selector byte, then
//   0: a notation (part) and values (rest)        -> Layout::format
//   1: a notation (part) and one line (rest)       -> Layout::read
//   2: run-time layouts of the VLE and GLE writers and layouts built from counts, with values (rest)
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gle/gle.h"
#include "layout/layout.h"
#include "vle/vle.h"

using tavril::Layout;
using tavril::LayoutError;
using tavril::LayoutValue;

namespace {

/// Layouts are program text, never outside input: the fuzzer's notations are kept to the sizes the
/// program itself writes (short texts, repeat counts whose product stays small), so that the output of
/// one input stays small.
bool reasonableNotation(std::string_view notation) {
  if (notation.size() > 300) return false;
  double product = 1;
  std::uint64_t number = 0;
  bool inNumber = false;
  for (char c : notation) {
    if (c >= '0' && c <= '9') {
      number = number * 10 + static_cast<std::uint64_t>(c - '0');
      if (number > 1000000) return false;
      inNumber = true;
    } else if (inNumber) {
      product *= static_cast<double>(number == 0 ? 1 : number);
      number = 0;
      inNumber = false;
    }
  }
  if (inNumber) product *= static_cast<double>(number == 0 ? 1 : number);
  return product <= 1.0e5;
}

/// Values from the rest of the input: a kind byte, then 8 bytes (integer or real) or a length byte and
/// that many characters (text).
std::vector<LayoutValue> valuesFrom(tavril::fuzz::InputParts& in, std::size_t most) {
  std::vector<LayoutValue> values;
  while (!in.empty() && values.size() < most) {
    const std::uint8_t kind = in.byte() % 3;
    if (kind == 0) {
      values.emplace_back(in.integer());
    } else if (kind == 1) {
      const std::int64_t bits = in.integer();
      double d;
      static_assert(sizeof d == sizeof bits);
      std::memcpy(&d, &bits, sizeof d);
      values.emplace_back(d);
    } else {
      const std::size_t n = in.byte();
      std::string text;
      for (std::size_t i = 0; i < n && !in.empty(); ++i) text.push_back(static_cast<char>(in.byte()));
      values.emplace_back(std::move(text));
    }
  }
  return values;
}

/// Formats with a layout the program builds; every value must fit its field's kind, so the values are
/// turned into the kinds the program hands to such a layout.
void formatTyped(const std::string& notation, const std::vector<LayoutValue>& raw, char textOrReal) {
  const Layout layout(notation);  // a layout the program builds must always be valid notation
  std::vector<LayoutValue> values;
  for (const LayoutValue& v : raw) {
    if (textOrReal == 'A') {
      values.emplace_back(std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string("x"));
    } else {
      values.emplace_back(std::holds_alternative<double>(v) ? std::get<double>(v) : 1.5);
    }
  }
  (void)layout.format(values);
}

void formatMixed(const Layout& layout, const std::vector<LayoutValue>& values) {
  try {
    const std::string out = layout.format(values);
    (void)out;
  } catch (const LayoutError&) {
    // A value of the wrong kind for its field: a programming error reported to the caller.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavril::fuzz::InputParts in(data, size);
  const std::uint8_t selector = in.byte() % 3;
  if (selector == 0 || selector == 1) {
    const std::string_view notation = in.part();
    if (!reasonableNotation(notation)) return -1;
    std::unique_ptr<Layout> layout;
    try {
      layout = std::make_unique<Layout>(notation);
    } catch (const LayoutError&) {
      return 0;
    }
    // A copy parses the same notation again and must behave the same.
    const Layout copy = *layout;
    if (selector == 0) {
      const std::vector<LayoutValue> values = valuesFrom(in, 64);
      formatMixed(*layout, values);
      formatMixed(copy, values);
      formatMixed(*layout, {});
    } else {
      const std::string_view line = in.rest();
      std::vector<LayoutValue> values;
      try {
        const bool ok = layout->read(line, values);
        std::vector<LayoutValue> again;
        if (copy.read(line, again) != ok || again.size() != values.size()) __builtin_trap();
        // What was read can be written again with the same layout (when it has fields for it).
        if (ok && !values.empty()) formatMixed(*layout, values);
      } catch (const LayoutError&) {
        // '/' cannot read one line.
      }
    }
    return 0;
  }

  // Layouts built at run time from counts taken from a databank or a dialogue.
  const std::int64_t kind = in.integer();
  const std::int64_t nx = 1 + static_cast<std::int64_t>(in.byte() % 3);
  const std::uint8_t flags = in.byte();
  const std::int64_t setCount = static_cast<std::int8_t>(in.byte());
  const std::int64_t count = 1 + in.byte() % 200;
  const std::vector<LayoutValue> values = valuesFrom(in, 32);

  const tavril::VleLayouts vle = tavril::BLDVLE(kind, nx);
  formatTyped(vle.heading, values, 'A');
  formatMixed(Layout(vle.row), values);

  const tavril::GleLayouts gle = tavril::BLDFMT(nx, (flags & 1) != 0, (flags & 2) != 0, setCount);
  formatTyped(gle.heading, values, 'A');
  formatMixed(Layout(gle.row), values);

  formatTyped("1X," + std::to_string(count) + "(1X,F10.3)", values, 'F');
  formatTyped(std::to_string(count) + "(A4,5X)", values, 'A');
  formatTyped("';',2X," + std::to_string(count) + "E13.7", values, 'F');
  return 0;
}
