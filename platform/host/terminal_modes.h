// The terminal the console lines are drawn on, kept from echoing what is
// typed while the program runs and put back however it ends.
#pragma once

// When this process is the terminal's foreground job: nothing typed is
// echoed, a Ctrl-C included (the console shows its own "^C" on a line of its
// own), and a Ctrl-C discards nothing already drawn. Until RestoreTerminal,
// a SIGHUP, SIGTERM or SIGQUIT puts the settings back before it ends the
// process, and a SIGCONT after a stop makes the terminal quiet again.
void QuietTerminal(int fd);
// Puts back the settings QuietTerminal found and its signals' handlers.
void RestoreTerminal();
