// The process as Windows starts it: the command tail in the OEM code page,
// with no look-alike for a character the code page lacks, and a standard
// output that the console lines can go to whatever Windows gave.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/services/process.h"
#include "platform/win/command_line.h"

namespace {

std::string Tail() {
  Text tail;
  DosCommandTail(tail);
  return std::string(reinterpret_cast<const char*>(tail.bytes), tail.length);
}

TEST(WindowsCommandTail, ACharacterTheCodePageLacksIsAQuestionMark) {
  // A full-width backslash, which Windows would take for a backslash, and
  // an l with a stroke, which it would take for an l; an e with an acute
  // accent is byte 82h.
  SetCommandLine(
      L"quorvex.exe BLT\xFF3C"
      L"COPY.SL2 \x0142.TXT \x00E9.TXT");
  EXPECT_EQ(Tail(), " BLT?COPY.SL2 ?.TXT \x82.TXT");
  SetCommandLine(L"quorvex.exe");
}

// A standard output that is missing or cannot be written is held on NUL
// before anything is shown; one on a full device is left as it is, and its
// writes come up short.
TEST(WindowsStandardOutput, IsHeldOnNulWhenItCannotBeWritten) {
  HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE readOnly = CreateFileW(L"C:\\OUTPUT.BIN", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE full = CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
  ASSERT_NE(full, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  for (HANDLE output : {HANDLE(nullptr), INVALID_HANDLE_VALUE, readOnly}) {
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    BackendStartup();
    HANDLE held = GetStdHandle(STD_OUTPUT_HANDLE);
    EXPECT_NE(held, output);
    EXPECT_TRUE(WriteFile(held, "line\r\n", 6, &put, nullptr) && put == 6) << GetLastError();
    CloseHandle(held);
  }
  SetStdHandle(STD_OUTPUT_HANDLE, full);
  BackendStartup();
  EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), full);
  SetStdHandle(STD_OUTPUT_HANDLE, given);
  CloseHandle(full);
  CloseHandle(readOnly);
  DeleteFileW(L"C:\\OUTPUT.BIN");
}

}  // namespace
