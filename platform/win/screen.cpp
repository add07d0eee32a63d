// The screen kit on Windows: the console when the program has one, else
// standard output, as bytes. Ctrl-Break is Ctrl-C or Ctrl-Break there.
#include "platform/services/screen.h"

#include <windows.h>

#include <atomic>

#include "platform/services/errors.h"
#include "platform/hosted/sleep.h"
#include "platform/win/win_errors.h"

namespace {

HANDLE console = INVALID_HANDLE_VALUE;  // the console's screen, when there is one

static_assert(std::atomic<bool>::is_always_lock_free, "the break flag is set by Windows's control thread");
std::atomic<bool> breakPressed{false};

// Windows calls it on a thread of its own; the program takes the break at its next console line.
BOOL WINAPI OnBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  breakPressed.store(true);
  return TRUE;
}

HANDLE Output() { return console != INVALID_HANDLE_VALUE ? console : GetStdHandle(STD_OUTPUT_HANDLE); }

uint16_t WriteAll(const uint8_t* bytes, DWORD count, DWORD& done) {
  done = 0;
  while (done < count) {
    DWORD put = 0;
    if (!WriteFile(Output(), bytes + done, count - done, &put, nullptr)) {
      // A full disk under redirected output takes part of a line, or none.
      DWORD error = GetLastError();
      return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? uint16_t(0) : DosErrorFrom(error);
    }
    if (put == 0) return 0;
    done += put;
  }
  return 0;
}

}  // namespace

void ScreenStartup() {
  ScreenRestore();
  console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
  breakPressed.store(false);
  SetConsoleCtrlHandler(OnBreak, TRUE);
}

void ScreenRestore() {
  SetConsoleCtrlHandler(OnBreak, FALSE);
  if (console == INVALID_HANDLE_VALUE) return;
  CloseHandle(console);
  console = INVALID_HANDLE_VALUE;
}

// Raw bytes as DOS would draw them, in the console's code page, each line
// ended with CR LF, the line and its end in one write.
uint16_t ScreenWriteLine(const uint8_t* bytes, uint16_t count, bool& whole) {
  static uint8_t line[UINT16_MAX + 2];
  CopyMemory(line, bytes, count);
  DWORD length = count;
  line[length++] = '\r';
  line[length++] = '\n';
  DWORD written = 0;
  uint16_t code = WriteAll(line, length, written);
  whole = written == length;
  return code;
}

// The whole screen buffer blank, in its current colours, and the cursor at the top left.
uint16_t ScreenClear() {
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &screen)) return 0;
  DWORD cells = DWORD(screen.dwSize.X) * DWORD(screen.dwSize.Y);
  DWORD done = 0;
  COORD home = {0, 0};
  if (!FillConsoleOutputCharacterA(console, ' ', cells, home, &done) ||
      !FillConsoleOutputAttribute(console, screen.wAttributes, cells, home, &done) ||
      !SetConsoleCursorPosition(console, home)) {
    return DosErrorFrom(GetLastError());
  }
  return 0;
}

void ScreenDelay(uint16_t milliseconds) { SleepMilliseconds(milliseconds); }

void ScreenNormalCursor() {
  if (console == INVALID_HANDLE_VALUE) return;
  CONSOLE_CURSOR_INFO normal = {25, TRUE};
  SetConsoleCursorInfo(console, &normal);
}

bool ScreenTakeBreak() { return breakPressed.exchange(false); }
