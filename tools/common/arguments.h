// The command line of every tool, parsed by CLI11 (Debian libcli11-dev) and answered as the tools answer
// everything else: --help prints the usage and ends with status 0; a command line the tool cannot take is
// one line on standard error, "<tool>: <what is wrong> (see <tool> --help)", and status 1.
#pragma once

#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

namespace tavril::tools {

/// Parses the arguments into `app`; the exit status when the run ends here (help shown, or a usage
/// error), nothing when the tool goes on.
inline std::optional<int> parseArguments(CLI::App& app, int argc, char** argv, std::string_view tool) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help (and --help-all) are "errors" of status 0 to CLI11: it prints the usage itself.
    if (e.get_exit_code() == 0) return app.exit(e);
    std::string what = e.what();
    for (char& c : what) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    std::cerr << tool << ": " << what << " (see " << tool << " --help)" << std::endl;
    return 1;
  }
  return std::nullopt;
}

}  // namespace tavril::tools
