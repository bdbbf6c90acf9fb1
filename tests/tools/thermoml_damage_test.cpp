// Damaged ThermoML files run as whole `tavril-bank import` commands: files cut at every element boundary,
// numbers replaced by text, NaN, huge or empty values, references to compounds, variables and properties
// that are never defined, rows that lack values, deeply nested and very large elements. Every run must
// end by itself with status 0 or 1; a failure is one line on standard error that names the file, and
// leaves no file behind; a success writes a source that builds.
#include "tools/thermoml_support.h"

namespace banktest {
namespace {

struct Damaged {
  std::string what;
  std::string text;
};

/// The text with the content of the n-th (from 0) element `tag` replaced.
std::optional<std::string> withContent(const std::string& text, const std::string& tag, int n, const std::string& value) {
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  std::size_t at = 0;
  for (int i = 0; i <= n; ++i) {
    at = text.find(open, at);
    if (at == std::string::npos) return std::nullopt;
    at += open.size();
  }
  const std::size_t end = text.find(close, at);
  if (end == std::string::npos) return std::nullopt;
  return text.substr(0, at) + value + text.substr(end);
}

/// The text without the n-th element `tag` (its whole element).
std::string without(const std::string& text, const std::string& tag, int n) {
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) at = text.find(open, at) + open.size();
  at = text.find(open, at);
  const std::size_t end = text.find(close, at) + close.size();
  return text.substr(0, at) + text.substr(end);
}

std::vector<Damaged> damagedFiles() {
  std::vector<Damaged> out;
  // Cuts: before every element of a small file (each start tag; a cut before an end tag leaves the same
  // open elements as one behind the start tag before it), and once inside an element name.
  const std::string small = readText(kThermoMlDir / "segovia-2009-he.xml");
  for (std::size_t at = small.find('<', 1); at != std::string::npos; at = small.find('<', at + 1)) {
    if (small[at + 1] != '/') out.push_back({"cut at byte " + std::to_string(at), small.substr(0, at)});
  }
  out.push_back({"cut inside a name", small.substr(0, small.find("<nPropValue>") + 4)});
  // Numbers: each numeric element of a file with constraints, variables and properties of compounds.
  const std::string co2 = readText(kThermoMlDir / "murray-riley-1971-co2.xml");
  for (const char* tag : {"nVarValue", "nPropValue", "nConstraintValue", "nVarNumber", "nPropNumber", "nOrgNum", "nCASRNum"}) {
    for (const char* value : {"abc", "NaN", "1e308", "", "-1e-400"}) {
      if (auto t = withContent(co2, tag, 0, value)) out.push_back({std::string(tag) + " = '" + value + "'", *t});
    }
  }
  for (const char* value : {"-1e308", "inf", "0x10", "1,5", "  7  ", "-0"}) {
    out.push_back({std::string("the fourth nPropValue = '") + value + "'", *withContent(co2, "nPropValue", 3, value)});
  }
  // References to what the file never defines, and rows that lack values.
  out.push_back({"a component that is no compound", *withContent(co2, "nOrgNum", 2, "9")});
  out.push_back({"a property of a compound that is not there", *withContent(co2, "nOrgNum", 4, "9")});
  out.push_back({"a row naming variable 9", *withContent(co2, "nVarNumber", 1, "9")});
  out.push_back({"a row naming property 9", *withContent(co2, "nPropNumber", 2, "9")});
  out.push_back({"a row without its variable", without(co2, "VariableValue", 0)});
  out.push_back({"a row without its property", without(co2, "PropertyValue", 1)});
  out.push_back({"a row without anything", without(without(co2, "VariableValue", 0), "PropertyValue", 0)});
  out.push_back({"a block without rows", without(without(without(co2, "NumValues", 0), "NumValues", 0), "NumValues", 0)});
  out.push_back({"a block without components", without(without(co2, "Component", 0), "Component", 0)});
  out.push_back({"a property without a name", *withContent(co2, "PropertyGroup", 0, "")});
  // Nesting and size.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  out.push_back({"100000 nested elements in the title", *withContent(co2, "sPubName", 0, "Deep-Sea Res." + deep)});
  out.push_back({"100000 nested elements in a block",
                 co2.substr(0, co2.find("<PureOrMixtureData>") + 19) + deep + co2.substr(co2.find("<PureOrMixtureData>") + 19)});
  out.push_back({"100000 elements never closed", co2.substr(0, co2.find("<PureOrMixtureData>")) + deep.substr(0, 300000)});
  out.push_back({"an author of 4 MB", *withContent(co2, "sAuthor", 0, std::string(4 << 20, 'A'))});
  out.push_back({"a value of a million digits", *withContent(co2, "nPropValue", 0, "0." + std::string(1000000, '1'))});
  out.push_back({"a name of bytes that are no UTF-8", *withContent(co2, "sCommonName", 0, "\xff\xfe carbon \xc3 dioxide")});
  out.push_back({"a NUL byte in a name", *withContent(co2, "sCommonName", 0, std::string("carbon\0dioxide", 14))});
  return out;
}

TEST(ThermoMlDamage, EveryRunEndsWithOneLineAndNoPartialFile) {
  const std::vector<Damaged> cases = damagedFiles();
  ScratchDir dir;
  int failed = 0, imported = 0;
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& f : filesIn(dir.path())) fs::remove_all(dir / f);
    writeText(dir / "t.xml", c.text);
    const RunResult r = bankIn(dir.path(), "import t.xml -o t.yaml");
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.err;
    if (r.status == 1) {
      ++failed;
      EXPECT_EQ(r.err.rfind("tavril-bank: t.xml", 0), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"t.xml"}));
    } else {
      ++imported;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"t.xml", "t.yaml"}));
      const RunResult b = bankIn(dir.path(), "build t.yaml bank");
      EXPECT_EQ(b.status, 0) << b.err;
    }
  }
  // Both ways out are taken: refused files and files whose damage leaves what can be imported.
  EXPECT_GT(failed, 40);
  EXPECT_GT(imported, 10);
}

}  // namespace
}  // namespace banktest
