// A session over string streams with a small component list and a pure-component file written record by
// record, for driving the component selection dialogue directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "databank/pure_component.h"
#include "state/session.h"
#include "support/session_harness.h"
#include "support/text_columns.h"

namespace tavril::testing {

/// Encodes a pure-component record the way the pure-component file stores it (little-endian, packed).
inline std::vector<std::uint8_t> encodePureRecord(const PureComponentRecord& r) {
  std::vector<std::uint8_t> b(kPureRecordLength, 0);
  auto put = [&](std::size_t offset, const void* data, std::size_t size) { std::memcpy(&b[offset], data, size); };
  auto text = [&](std::size_t offset, const std::string& t, std::size_t size) {
    std::string s = pad(t, size);
    put(offset, s.data(), size);
  };
  auto real = [&](std::size_t offset, double v) { put(offset, &v, 8); };
  auto integer = [&](std::size_t offset, std::int64_t v) { put(offset, &v, 8); };
  text(0, r.text1, 48);
  text(48, r.text2, 48);
  for (std::size_t i = 0; i < 3; ++i) real(108 + 8 * i, r.vaporPressure1[i]);
  for (std::size_t i = 0; i < 2; ++i) integer(132 + 8 * i, r.vaporRange1[i]);
  real(148, r.mw);
  real(172, r.gmuqr);
  real(180, r.gmuqq);
  real(252, r.tc);
  real(260, r.pc);
  real(268, r.vc);
  real(276, r.omega);
  for (std::size_t i = 0; i < 3; ++i) real(292 + 8 * i, r.vaporPressure2[i]);
  for (std::size_t i = 0; i < 2; ++i) integer(316 + 8 * i, r.vaporRange2[i]);
  real(332, r.mup);
  return b;
}

/// One component of the fixture's component list.
struct ListEntry {
  std::int64_t ddb;
  std::int16_t number;
  std::string alias, formula, cas, name;
};

/// A session reading its answers from a string, with the component list and pure-component file given.
class SelectionSession {
 public:
  /// `storedCount` is the value of the count record (one more than the number of components); records
  /// are written for DDB numbers 1 to `recordsWritten` (every component gets MW = 10 × its DDB number).
  SelectionSession(const std::vector<ListEntry>& entries, std::int64_t storedCount, std::int64_t recordsWritten,
                   const std::string& answers)
      : in_(answers), session_(std::make_unique<Session>(in_, out_)) {
    Session& s = *session_;
    for (const ListEntry& e : entries) {
      const auto i = static_cast<std::size_t>(e.ddb);
      s.componentList.number[i] = e.number;
      s.componentList.alias.set(i, pad(e.alias, 16));
      s.componentList.formula.set(i, pad(e.formula, 12));
      s.componentList.cas.set(i, pad(e.cas, 11));
      s.componentList.name.set(i, pad(e.name, 48));
    }
    const std::string path = dir_.file("pure.dat");
    {
      std::ofstream file(path, std::ios::binary);
      std::vector<std::uint8_t> count(kPureRecordLength, 0);
      std::memcpy(count.data(), &storedCount, 8);
      file.write(reinterpret_cast<const char*>(count.data()), static_cast<std::streamsize>(count.size()));
      for (std::int64_t n = 1; n <= recordsWritten; ++n) {
        PureComponentRecord r;
        r.mw = 10.0 * static_cast<double>(n);
        const auto bytes = encodePureRecord(r);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      }
    }
    FileSlot& slot = s.files.slot(1);
    s.files.names[2] = "pure.dat";
    slot.fileName = "pure.dat";
    slot.slotType = 1;
    slot.recordOffset = 1;
    slot.openStatus = slot.file.open(path, kPureRecordLength);
  }

  Session& session() { return *session_; }
  std::string output() const { return out_.str(); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::istringstream in_;
  std::ostringstream out_;
  std::unique_ptr<Session> session_;
};

}  // namespace tavril::testing
