// The program's command line: without arguments tavril runs one session on its console streams;
// --help and --version print a short text instead.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace tavril {

/// Runs the program for its command-line arguments (the program name left out) and returns the exit
/// status. No argument: one whole session on `in` and `out` (runTavril). "--help" or "--version" as the
/// only argument: the usage text or the line "tavril VERSION" on `out`, status 0. Either way, when `out`
/// cannot be written: an error line on `err` and status 1. "retrieve" first: tavril retrieve with the
/// arguments after it (runRetrieve). Any other argument list: one error line on `err`, status 1.
int runCommandLine(std::span<const std::string_view> args, std::string_view version, std::istream& in,
                   std::ostream& out, std::ostream& err);

}  // namespace tavril
