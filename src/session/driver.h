// The session driver: one interactive session from start to end.
#pragma once

#include <iosfwd>

namespace tavril {

struct Session;

/// Runs the session: start-up, component selection, the databank loop and the end of the session.
void runSession(Session& s);

/// Runs one whole program run on the given console streams and returns the exit status. Every early
/// end (stop texts, the dead-loop guard, run-time failures) is turned into its message here.
/// `inputDescriptor` is the descriptor `in` reads from when it is the process's standard input (-1
/// otherwise): when that is the log file, the log is left as it is.
int runTavril(std::istream& in, std::ostream& out, int inputDescriptor = -1);

}  // namespace tavril
