// Host calls made again for as long as a signal interrupts them. The
// signals the program handles (Ctrl-C, SIGCONT on a terminal) interrupt
// calls, and so does any handled signal on file systems that let one (NFS or
// FUSE mounted with intr): DOS has no word for an interrupted call, so the
// program never sees one. close is the exception, never made again: Linux
// has closed the descriptor even when close reports EINTR.
#pragma once

#include <cerrno>

// Makes call() again while its result is a failure (failed says which) with errno EINTR.
template <typename Call, typename Failed>
auto Uninterrupted(Call call, Failed failed) {
  for (;;) {
    errno = 0;
    auto result = call();
    if (!failed(result) || errno != EINTR) return result;
  }
}

// For the calls that answer -1 when they fail.
template <typename Call>
auto Uninterrupted(Call call) {
  return Uninterrupted(call, [](auto result) { return result == -1; });
}

// For the calls that answer the error number itself, 0 when they succeed,
// and leave errno alone (clock_nanosleep).
template <typename Call>
int UninterruptedErrorNumber(Call call) {
  for (;;) {
    int error = call();
    if (error != EINTR) return error;
  }
}
