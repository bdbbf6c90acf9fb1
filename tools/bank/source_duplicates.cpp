#include "source_duplicates.h"

#include <cstring>

namespace bank {

namespace {

/// The bytes of a value: a point's reals are compared as stored, bit for bit.
template <class T>
void put(std::string& s, T v) {
  char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  s.append(b, sizeof v);
}

}  // namespace

std::string dataSetIdentity(BankId id, const DataSet& d) {
  std::string s;
  put(s, static_cast<int>(id));
  put(s, d.reference);
  put(s, d.components.size());
  for (std::int64_t c : d.components) put(s, c);
  for (std::int64_t v : {d.kind, d.extra, d.quantity, d.punit, d.tunit, d.ngas, d.nphase}) put(s, v);
  for (double v : {d.fixed, d.pressure, d.temperature, d.gamma}) put(s, v);
  put(s, d.points.size());
  for (const auto& p : d.points) {
    put(s, p.size());
    for (float v : p) put(s, v);
  }
  put(s, d.llePoints.size());
  for (const LlePoint& p : d.llePoints) {
    put(s, p.mask);
    put(s, p.t);
    put(s, p.amounts.size());
    for (float v : p.amounts) put(s, v);
  }
  return s;
}

}  // namespace bank
