// What a tool has made and not yet put in place (its temporary files, the
// directories it made for them), removed should a signal end the tool: a
// Ctrl-C, a hang-up or a service's stop leaves no part of a file behind, as
// a failure does not.
#pragma once

#include <string>

namespace tool_io {

// Sets up the ending signals (SIGHUP, SIGINT, SIGTERM; one ignored from the
// start stays ignored): each removes what is listed, then ends the tool as
// it would have. A file too large for the limit (ulimit -f) is a failed
// write (EFBIG) instead of the end of the tool.
void RemoveOnEndingSignals();

// Lists path, a file or a directory (removed only when empty). The last
// listed goes first, so list a directory before what it holds.
void RemoveOnSignal(const std::string& path);
// Takes path off the list: it is in place, or gone already.
void KeepOnSignal(const std::string& path);

}  // namespace tool_io
