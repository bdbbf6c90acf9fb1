// How the tools write their files, as whole commands: outputs named by symbolic links (the link stays,
// the file it names is replaced), export's two files replaced both or neither, and a file-size limit
// reported as a write error.
#include "tools/report/report_support.h"
#include "tools/thermoml_support.h"

namespace banktest {
namespace {

/// The names in a directory, sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string reportBin() { return TAVRIL_REPORT_BIN; }

TEST(ToolOutputs, AnOutputNamedByASymbolicLinkReplacesTheFileTheLinkNames) {
  struct Case {
    std::string what;
    std::string command;              // run in the scratch directory; "%" is tavril-bank, "@" tavril-report
    std::vector<std::string> links;   // links in the scratch directory to real/<link name without .link>
  };
  const std::vector<Case> cases = {
      {"import -o", "% import segovia-2009-he.xml -o out.yaml.link", {"out.yaml.link"}},
      {"import --into", "% import segovia-2009-he.xml --into my.yaml.link", {"my.yaml.link"}},
      {"export --csv --json", "% export bank --csv out.csv.link --json out.json.link", {"out.csv.link", "out.json.link"}},
      {"report -o --json", "@ ew.inp -o page.html.link --json r.json.link", {"page.html.link", "r.json.link"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    build(dir, readText(kDemoSource));
    copyThermoMl(dir.path(), {"segovia-2009-he.xml"});
    writeText(dir / "ew.inp", tavril::reporttest::ethanolWater(tavril::reporttest::Damage::none));
    fs::create_directory(dir / "real");
    std::vector<std::string> targets;
    for (const std::string& link : c.links) {
      const std::string target = link.substr(0, link.size() - 5);
      // The file the link names holds an earlier text (the demo source, for the one imported into).
      writeText(dir / "real" / target, target == "my.yaml" ? readText(kDemoSource) : "EARLIER TEXT\n");
      fs::create_symlink(fs::path("real") / target, dir / link);
      targets.push_back(target);
    }
    std::string command;
    for (char ch : c.command) {
      command += ch == '%' ? q(TAVRIL_BANK_BIN) : ch == '@' ? q(reportBin()) : std::string(1, ch);
    }
    const RunResult r = runBank("", dir.path(), "cd " + q(dir.path()) + " && " + command);
    ASSERT_EQ(r.status, 0) << r.err;
    for (std::size_t k = 0; k < c.links.size(); ++k) {
      EXPECT_TRUE(fs::is_symlink(dir / c.links[k])) << c.links[k];
      const std::string written = readText(dir / "real" / targets[k]);
      EXPECT_NE(written, "EARLIER TEXT\n") << targets[k];
      EXPECT_NE(written, readText(kDemoSource)) << targets[k];
    }
    // Nothing else beside the files replaced.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(namesIn(dir / "real"), targets);
  }
}

/// A VLE databank of one data set with many points and no references: its JSON export is larger than
/// its CSV export, which export writes first.
std::string manyPoints() {
  std::string source =
      "components:\n  - {ddb: 1, alias: AAA}\n  - {ddb: 2, alias: BBB}\n"
      "vle:\n  datasets:\n    - components: [1, 2]\n      kind: 1\n      points:\n";
  for (int k = 1; k <= 150; ++k) {
    source += "        - [0." + std::to_string(1000 + k).substr(1) + ", 0.5, " + std::to_string(20 + k) + "]\n";
  }
  return source;
}

TEST(ToolOutputs, ExportReplacesBothFilesOrNeither) {
  ScratchDir dir;
  const fs::path bank = build(dir, manyPoints());
  // The sizes of the two files, from an export elsewhere.
  ASSERT_EQ(runBank("export " + q(bank) + " --csv " + q(dir / "a.csv") + " --json " + q(dir / "a.json"), dir.path()).status, 0);
  const std::uintmax_t csvSize = fs::file_size(dir / "a.csv");
  const std::uintmax_t jsonSize = fs::file_size(dir / "a.json");
  const std::uintmax_t blocks = (csvSize + 511) / 512;  // the shell's file-size limit counts 512-byte blocks
  ASSERT_LT(blocks * 512, jsonSize);
  fs::create_directory(dir / "out");
  const auto earlier = [&] {
    writeText(dir / "out" / "x.csv", "EARLIER CSV\n");
    writeText(dir / "out" / "x.json", "EARLIER JSON\n");
  };
  const std::string args = "export " + q(bank) + " --csv " + q(dir / "out" / "x.csv") + " --json " + q(dir / "out" / "x.json");

  // The CSV file fits under the limit, the JSON file does not: neither is replaced. The limit's signal
  // is at its default, as a user's shell leaves it.
  earlier();
  RunResult r = runBank("", dir.path(), "ulimit -f " + std::to_string(blocks) + "; exec \"$0\" " + args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tavril-bank: cannot write " + (dir / "out" / "x.json").string() + ": File too large\n");
  EXPECT_EQ(readText(dir / "out" / "x.csv"), "EARLIER CSV\n");
  EXPECT_EQ(readText(dir / "out" / "x.json"), "EARLIER JSON\n");
  EXPECT_EQ(namesIn(dir / "out"), (std::vector<std::string>{"x.csv", "x.json"}));

  // Both written, but the JSON file cannot be put in place (its name is a directory's): the CSV file
  // that was put in place first is put back as it was.
  fs::remove(dir / "out" / "x.json");
  fs::create_directory(dir / "out" / "x.json");
  writeText(dir / "out" / "x.json" / "keep", "keep\n");
  r = runBank(args, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tavril-bank: cannot write " + (dir / "out" / "x.json").string() + ": Is a directory\n");
  EXPECT_EQ(readText(dir / "out" / "x.csv"), "EARLIER CSV\n");
  EXPECT_EQ(namesIn(dir / "out"), (std::vector<std::string>{"x.csv", "x.json"}));

  // Without a fault both are replaced.
  fs::remove_all(dir / "out" / "x.json");
  earlier();
  r = runBank(args, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readText(dir / "out" / "x.csv"), readText(dir / "a.csv"));
  EXPECT_EQ(readText(dir / "out" / "x.json"), readText(dir / "a.json"));
}

TEST(ToolOutputs, AFileSizeLimitIsAWriteErrorInEveryTool) {
  ScratchDir dir;
  writeText(dir / "demo.yaml", readText(kDemoSource));
  writeText(dir / "ew.inp", tavril::reporttest::ethanolWater(tavril::reporttest::Damage::none));
  struct Case {
    std::string what;
    std::string command;  // "%" is tavril-bank, "@" tavril-report
    std::string err;
  };
  const std::vector<Case> cases = {
      {"build", "% build demo.yaml bank", "tavril-bank: cannot write bank/complist.txt: File too large\n"},
      {"report", "@ ew.inp -o page.html", "tavril-report: cannot write page.html: File too large\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string command;
    for (char ch : c.command) {
      command += ch == '%' ? q(TAVRIL_BANK_BIN) : ch == '@' ? q(reportBin()) : std::string(1, ch);
    }
    // 1 KiB: every program writes more; the signal at its default ends none of them without a word.
    const RunResult r = runBank("", dir.path(), "cd " + q(dir.path()) + " && ulimit -f 2 && exec " + command);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"demo.yaml", "ew.inp"}));
  }
}

}  // namespace
}  // namespace banktest
