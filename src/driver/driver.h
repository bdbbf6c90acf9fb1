// The session driver: one interactive session from start to end.
#pragma once

#include <iosfwd>

namespace tavril {

struct Session;

/// Runs the session: start-up, component selection, the databank loop and the end of the session.
void runSession(Session& s);

/// Runs one whole program run on the given console streams and returns the exit status. Every early
/// end (stop texts, the dead-loop guard, run-time failures) is turned into its message here. When `in`
/// is the process's standard input and that is the log file, the log is left as it is.
int runTavril(std::istream& in, std::ostream& out);
/// Runs the session on a session state made ready (its console, its answerer) and returns the exit
/// status, as runTavril does. With drsFileOnlyFromAWholeRun, a run that fails anywhere leaves the
/// previous DRS input file as it was (the dialogue's early ends write what was found up to there).
int runWholeSession(Session& s, bool drsFileOnlyFromAWholeRun = false);

}  // namespace tavril
