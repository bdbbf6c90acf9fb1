// The layer check of the includes (scripts/check-layers.sh) run on a small source tree of its own: a tree
// whose includes all run down passes in silence, and each kind of offence is named on one line of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/session_harness.h"

namespace tavril::testing {
namespace {

namespace fs = std::filesystem;

const std::string kScript = std::string(TAVRIL_SOURCE_DIR) + "/scripts/check-layers.sh";

/// A source tree: file path (from the top) to the headers it includes.
using Tree = std::map<std::string, std::vector<std::string>>;

/// A tree in which every include is allowed: down the layers, within a folder (also by a name relative to
/// the file), from HE to the excess folder it shares, from a tool to the program's headers and its own
/// files.
Tree allowedTree() {
  return {
      {"src/layout/layout.h", {}},
      {"src/layout/layout.cpp", {"layout/layout.h"}},
      {"src/threads/worker_threads.h", {"layout/layout.h"}},
      {"src/session/console.h", {"layout/layout.h", "threads/worker_threads.h"}},
      {"src/session/dialogue.cpp", {"session/console.h", "layout/layout.h"}},
      {"src/databank/file_set.h", {"session/console.h"}},
      {"src/databank/file_set.cpp", {"databank/file_set.h", "session/console.h"}},
      {"src/state/session.h", {"databank/file_set.h", "session/console.h"}},
      {"src/components/selection.h", {"databank/file_set.h", "state/session.h"}},
      {"src/search/frame.h", {"components/selection.h", "state/session.h"}},
      {"src/excess/excess.h", {"search/frame.h"}},
      {"src/he/he_data.h", {}},
      {"src/he/he_search.cpp", {"he_data.h", "excess/excess.h"}},
      {"src/vle/vle.h", {"search/frame.h"}},
      {"src/driver/driver.h", {}},
      {"src/driver/driver.cpp", {"driver/driver.h", "vle/vle.h", "he/he_data.h", "layout/layout.h"}},
      {"src/main.cpp", {"driver/driver.h"}},
      {"tools/bank/model.h", {}},
      {"tools/bank/main.cpp", {"model.h", "layout/layout.h", "state/session.h"}},
  };
}

void writeTree(const TempDir& dir, const Tree& tree) {
  for (const auto& [file, includes] : tree) {
    const fs::path path = fs::path(dir.path()) / file;
    fs::create_directories(path.parent_path());
    std::ofstream out(path);
    out << "// " << file << "\n";
    for (const std::string& header : includes) out << "#include \"" << header << "\"\n";
  }
}

RunResult check(const TempDir& dir) { return runCommand("'" + kScript + "' '" + dir.path() + "'"); }

TEST(CheckLayers, IncludesThatRunDownPassInSilence) {
  TempDir dir;
  writeTree(dir, allowedTree());
  const RunResult r = check(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "");
}

TEST(CheckLayers, EachOffenceIsOneLine) {
  struct Case {
    const char* what;
    std::string file;                   // added to the allowed tree, or replaced in it
    std::vector<std::string> includes;  // its includes
    std::string expected;
  };
  const std::vector<Case> cases{
      {"a layer above", "src/databank/storage.cpp", {"databank/file_set.h", "search/frame.h"},
       "src/databank/storage.cpp:3: includes src/search/frame.h: databank may not include search (a layer above it)\n"},
      {"the databank's routines take parts of the state, never the state", "src/databank/file_set.cpp",
       {"databank/file_set.h", "state/session.h"},
       "src/databank/file_set.cpp:3: includes src/state/session.h: databank may not include state (a layer above it)\n"},
      {"the dialogue below the databank", "src/session/dialogue.cpp", {"databank/file_set.h"},
       "src/session/dialogue.cpp:2: includes src/databank/file_set.h: session may not include databank (a layer above it)\n"},
      {"the threads above the layout", "src/layout/text.h", {"threads/worker_threads.h"},
       "src/layout/text.h:2: includes src/threads/worker_threads.h: layout may not include threads (a layer above it)\n"},
      {"the driver from a databank", "src/vle/vle.h", {"driver/driver.h"},
       "src/vle/vle.h:2: includes src/driver/driver.h: vle may not include driver (a layer above it)\n"},
      {"another databank", "src/vle/vle_writer.cpp", {"vle/vle.h", "he/he_data.h"},
       "src/vle/vle_writer.cpp:3: includes src/he/he_data.h: vle may not include he (a sibling layer)\n"},
      {"the shared excess folder does not use HE", "src/excess/excess_writer.cpp", {"he/he_data.h"},
       "src/excess/excess_writer.cpp:2: includes src/he/he_data.h: excess may not include he (a sibling layer)\n"},
      {"a folder without a layer", "src/extra/extra.h", {"layout/layout.h"},
       "src/extra/ has no layer (add it to scripts/check-layers.sh)\n"},
      {"a header of the tools", "src/search/frame.cpp", {"model.h"},
       "src/search/frame.cpp:2: includes \"model.h\" of tools/: the program never includes the tools\n"},
      {"a name that is no file", "src/search/frame.cpp", {"search/frame.h", "search/nowhere.h"},
       "src/search/frame.cpp:3: includes \"search/nowhere.h\", which is no file of src/\n"},
      {"a tool that includes a source file", "tools/report/main.cpp", {"layout/layout.h", "driver/driver.cpp"},
       "tools/report/main.cpp:3: includes src/driver/driver.cpp: a tool takes the program's headers only\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Tree tree = allowedTree();
    tree[c.file] = c.includes;
    writeTree(dir, tree);
    const RunResult r = check(dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, c.expected);
  }
}

}  // namespace
}  // namespace tavril::testing
