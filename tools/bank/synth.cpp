#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "writer.h"

namespace bank {

namespace fs = std::filesystem;

namespace {

/// splitmix64: small, fast, and the same sequence on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  /// Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  /// Uniform whole number in [lo, hi].
  long long range(long long lo, long long hi) {
    return lo + static_cast<long long>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }

 private:
  std::uint64_t s_;
};

std::string alias(long long k) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "C%04lld", k);
  return buf;
}

Component syntheticComponent(long long k, Rng& rng) {
  Component c;
  c.ddb = k;
  c.alias = alias(k);
  char formula[64];
  std::snprintf(formula, sizeof formula, "C%lldH%lld", 1 + k % 12, 2 + k % 26);
  c.formula = formula;
  char cas[64];
  std::snprintf(cas, sizeof cas, "%lld-%02lld-%lld", 1000 + k, k % 100, k % 10);
  c.cas = cas;
  c.name = std::string("SYNTHETIC COMPONENT ").append(std::to_string(k));
  c.mw = 16 + std::round(rng.unit() * 2000) / 10;
  c.tc = 300 + std::round(rng.unit() * 4000) / 10;
  c.pc = 20 + std::round(rng.unit() * 600) / 10;
  c.vc = 100 + std::round(rng.unit() * 4000) / 10;
  c.omega = std::round(rng.unit() * 600) / 1000;
  c.set1.a = 6.8 + std::round(rng.unit() * 14000) / 10000;
  c.set1.b = 1000 + std::round(rng.unit() * 8000) / 10;
  c.set1.c = 190 + std::round(rng.unit() * 500) / 10;
  c.set1.tmin = -20 + static_cast<std::int64_t>(rng.range(0, 40));
  c.set1.tmax = c.set1.tmin + 80 + static_cast<std::int64_t>(rng.range(0, 100));
  return c;
}

/// One synthetic VLE data set: binary or ternary, 5 to 30 points, isothermal or isobaric.
DataSet syntheticDataSet(const std::vector<std::int64_t>& comps, Rng& rng) {
  DataSet d;
  d.components = comps;
  bool isothermal = rng.next() % 2 == 0;
  d.kind = isothermal ? 1 : 2;
  d.fixed = isothermal ? 273.15 + std::round(rng.unit() * 1200) / 10 : std::round(100 + rng.unit() * 900);
  d.reference = 1;
  long long m = rng.range(5, 30);
  std::size_t nx = comps.size() - 1;
  for (long long p = 0; p < m; ++p) {
    std::vector<float> v;
    double left = 1.0;
    for (std::size_t j = 0; j < nx; ++j) {
      double x = left * rng.unit() * 0.9;
      double y = std::min(1.0, x * (0.8 + 0.8 * rng.unit()));
      left -= x;
      v.push_back(static_cast<float>(std::round(x * 1e4) / 1e4));
      v.push_back(static_cast<float>(std::round(y * 1e4) / 1e4));
    }
    double value = isothermal ? 50 + rng.unit() * 1500 : 20 + rng.unit() * 150;
    v.push_back(static_cast<float>(std::round(value * 100) / 100));
    d.points.push_back(std::move(v));
  }
  return d;
}

}  // namespace

void writeSynthetic(const SynthOptions& o, const fs::path& dir) {
  Rng rng(o.seed);
  writeNameFile(dir);
  {
    OutFile list(dir / "complist.txt");
    OutFile pure(dir / "pure.dat");
    ByteVec head(1056, 0);
    putI64(head.data(), o.components + 1);
    pure.write(head);
    for (long long k = 1; k <= o.components; ++k) {
      Component c = syntheticComponent(k, rng);
      list.write(componentListLine(&c) + "\n");
      pure.write(pureRecord(c));
    }
    list.close();
    pure.close();
  }
  {
    OutFile j(dir / "journal.dat");
    j.write(textFileHead(72, 2) + fieldI(9, 2) + fieldA("SYNTHETIC", 70));
    j.close();
    OutFile r(dir / "vle.ref");
    r.write(textFileHead(76, 2) + fieldI(1, 3) +
            fieldA("SYNTHETIC DATA, SEED " + std::to_string(o.seed) + "@ NOT MEASURED", 73));
    r.close();
    OutFile a(dir / "aux.txt");
    a.close();
    OutFile p(dir / "cmpprop.dat");  // no entries: record 1 names record 2 as the directory, which holds 0
    ByteVec rec(3360, 0);
    putI64(rec.data() + 80, 2);
    p.write(rec);
    std::fill(rec.begin(), rec.end(), 0);
    p.write(rec);
    p.close();
  }
  OutFile sys(dir / "vle.sys");
  OutFile ptr(dir / "vle.ptr");
  DataFileWriter data(dir / "vle.dat", 0, true);
  for (int r = 1; r <= 8; ++r) ptr.write(pointerRecord(0));
  ptr.write(pointerRecord(o.datasets + 1));
  ptr.write(pointerRecord(0));
  std::int64_t next = 1;
  const long long n = o.datasets;
  const long long k = o.pairDatasets;
  for (long long s = 1; s <= n; ++s) {
    // Data sets of the pair are spread evenly: data set s is one when floor(s*K/N) steps up.
    bool pairSet = k > 0 && (s * k) / n != ((s - 1) * k) / n;
    std::vector<std::int64_t> comps;
    if (pairSet) {
      comps = (s % 2) ? std::vector<std::int64_t>{o.pairA, o.pairB} : std::vector<std::int64_t>{o.pairB, o.pairA};
    } else {
      std::size_t c = (o.components >= 3 && rng.next() % 3 == 0) ? 3 : 2;
      while (comps.size() < c) {
        std::int64_t x = rng.range(1, o.components);
        if (std::find(comps.begin(), comps.end(), x) == comps.end()) comps.push_back(x);
      }
      bool isPair = o.pairA > 0 && c == 2 &&
                    ((comps[0] == o.pairA && comps[1] == o.pairB) || (comps[0] == o.pairB && comps[1] == o.pairA));
      if (isPair) {
        // Another component in place of the pair's second, so that the pair keeps its exact count.
        comps[1] = comps[1] % o.components + 1;
        if (comps[1] == comps[0]) comps[1] = comps[1] % o.components + 1;
      }
    }
    DataSet d = syntheticDataSet(comps, rng);
    sys.write(encodeSystemRecord(BankId::vle, d));
    ptr.write(pointerRecord(next));
    std::vector<std::uint16_t> words = encodeBlock(BankId::vle, d, next);
    data.put(next, words);
    next += static_cast<std::int64_t>(words.size());
    data.release(next);
  }
  sys.close();
  ptr.close();
  data.finish();
}

}  // namespace bank
