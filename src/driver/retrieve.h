// tavril retrieve: one session answered from the command line instead of the dialogue.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace tavril {

/// Runs `tavril retrieve` for its arguments (those after "retrieve") and returns the exit status. The
/// options are checked first and the components looked up in the databank's component list; a fault is
/// one line on `err`, status 1, and nothing is written. The session's console goes to `out`.
int runRetrieve(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

/// A command-line argument as an error line shows it: control characters (a line end among them)
/// become '?', so that the message stays on one line.
std::string printableArgument(std::string_view arg);

/// Writes the usage text of tavril retrieve.
void writeRetrieveUsage(std::ostream& out);

}  // namespace tavril
