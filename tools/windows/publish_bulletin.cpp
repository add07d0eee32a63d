// Rebuilds the bulletin of callers by location and publishes it whole, for
// the Task Scheduler task of quorvex-bulletin.xml, or by hand:
//
//   publish-bulletin.exe BULLETIN
//
// Run it in the BBS directory, which holds CONFIG.SL2 (the task's "Start
// in"), as a node runs. It runs quorvex.exe, found beside it, into NAME.NEW
// beside the bulletin NAME.EXT, named from the BBS directory when it lies
// there or below (so that spaces in the path above are no matter), else by
// its whole path. Only a whole bulletin (its 24 lines, its title among
// them) from a run that ended with exit code 0 replaces the bulletin, by
// one rename that is on the disk before it returns
// (MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), so
// that a caller gets the old bulletin or the new one whole; while a node
// holds the bulletin open, the rename waits for it. quorvex ends
// with exit code 0 also when it wrote nothing ("Could not open CONFIG
// File"), so the new file itself tells. A NAME.NEW that an earlier run left
// is removed before quorvex runs, never published. A bulletin's path that
// names a BBS file (CONFIG.SL2, NODES.SL2 or USER.SL2, however Windows lets
// it be spelt), a directory, a device or a pipe is refused before quorvex
// runs. Every failure leaves the bulletin as it was and ends with a code
// other than 0 (quorvex's own when it failed), which the task shows as its
// last result.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/services/limits.h"
#include "report/report_writer.h"

namespace {

// quorvex takes its command line as DOS keeps it (kMaxTailLength bytes),
// and the space before the argument is the first of them.
constexpr size_t kLongestArgument = kMaxTailLength - 1;
// A node showing the bulletin to a caller holds it open, and Windows
// renames nothing over an open file: the rename is tried again for up to a
// minute, as quorvex waits for a node's lock.
constexpr int kMoveAttempts = 240;
constexpr DWORD kMovePause = 250;  // milliseconds

[[noreturn]] void Fail(const std::wstring& what, int code = 1) {
  fwprintf(stderr, L"publish-bulletin: %ls\n", what.c_str());
  ExitProcess(UINT(code));
}

std::wstring FullPath(const wchar_t* path) {
  wchar_t full[MAX_PATH];
  DWORD length = GetFullPathNameW(path, MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) Fail(std::wstring(path) + L": not a path this program takes");
  return full;
}

// quorvex.exe beside this program.
std::wstring Quorvex() {
  wchar_t self[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) Fail(L"cannot find where this program is");
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"quorvex.exe";
}

// Runs quorvex into name in the current directory; its console lines go
// where this program's go. Answers its exit code.
DWORD RunQuorvex(const std::wstring& name) {
  std::wstring program = Quorvex();
  std::wstring command = L"\"" + program + L"\" " + name;
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &started)) {
    Fail(program + L": cannot start it (error " + std::to_wstring(GetLastError()) + L")");
  }
  CloseHandle(started.hThread);
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hProcess);
  return code;
}

// Whether the file holds a whole bulletin: its lines, each ended with CR
// LF, and its title. Its bytes are on the disk once this answers true.
bool WholeBulletin(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string bytes(65536, '\0');
  DWORD got = 0;
  bool read = ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr) && got < bytes.size();
  bool flushed = FlushFileBuffers(file);
  CloseHandle(file);
  bytes.resize(got);
  size_t lines = 0;
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
  bool ended = bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0;
  return read && flushed && ended && lines == kReportLines && bytes.find(kReportTitle) != std::string::npos;
}

// Puts fresh in the bulletin's place; the last error when it cannot.
bool MoveIntoPlace(const std::wstring& fresh, const std::wstring& bulletin, DWORD& error) {
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(fresh.c_str(), bulletin.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    error = GetLastError();
    bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!held || attempt == kMoveAttempts) return false;
    Sleep(kMovePause);
  }
}

// The BBS's own files, which quorvex and the nodes find by these names in
// any case: a bulletin never takes their place.
const wchar_t* const kBbsFiles[] = {L"CONFIG.SL2", L"NODES.SL2", L"USER.SL2"};

// Whether the last name of a full path (which has lost the dots and spaces
// that Windows drops from the end of a name) is a BBS file's: case does not
// count, nor a stream named after a colon (USER.SL2::$DATA is the file itself).
bool NamesABbsFile(const std::wstring& name) {
  std::wstring file = name.substr(0, name.find(L':'));
  for (const wchar_t* bbsFile : kBbsFiles) {
    if (CompareStringOrdinal(file.c_str(), -1, bbsFile, -1, TRUE) == CSTR_EQUAL) return true;
  }
  return false;
}

// Whether a full path is a device's or a pipe's: Windows names NUL, COM1.TXT
// and the like by \\.\ paths, and an existing entry tells what it is when
// opened (a FIFO on Linux is a pipe under Wine). A link is opened as itself.
bool DeviceOrPipe(const std::wstring& path) {
  if (path.rfind(L"\\\\.\\", 0) == 0) return true;
  HANDLE entry = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return false;
  DWORD type = GetFileType(entry);
  CloseHandle(entry);
  return type != FILE_TYPE_DISK;
}

// path as quorvex is to be given it: from the current directory when path
// lies there or below, else whole.
std::wstring FromHere(const std::wstring& path) {
  std::wstring here = FullPath(L".");
  if (here.back() != L'\\') here += L'\\';
  bool below = path.size() > here.size() &&
               CompareStringOrdinal(path.c_str(), int(here.size()), here.c_str(), int(here.size()), TRUE) == CSTR_EQUAL;
  return below ? path.substr(here.size()) : path;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fwprintf(stderr, L"usage: publish-bulletin BULLETIN\n");
    return 2;
  }
  std::wstring bulletin = FullPath(argv[1]);
  size_t slash = bulletin.find_last_of(L'\\');
  std::wstring name = bulletin.substr(slash + 1);
  size_t dot = name.find_last_of(L'.');
  std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
  if (stem.empty() || (dot != std::wstring::npos && _wcsicmp(name.c_str() + dot, L".NEW") == 0)) {
    Fail(bulletin + L": not a name for a bulletin, which is written as NAME.NEW first");
  }
  DWORD attributes = GetFileAttributesW(bulletin.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Fail(bulletin + L": a directory, not a bulletin");
  }
  // The rename would put the bulletin in place of whatever is there.
  if (DeviceOrPipe(bulletin)) Fail(bulletin + L": a device or a pipe: the bulletin's path names a file");
  if (NamesABbsFile(name)) Fail(bulletin + L": names a BBS file, which is never replaced by a bulletin");
  std::wstring fresh = bulletin.substr(0, slash + 1) + stem + L".NEW";
  std::wstring argument = FromHere(fresh);
  if (argument.find_first_of(L" \t*?\"") != std::wstring::npos) {
    Fail(argument + L": quorvex takes no path with spaces, quotes or wildcards");
  }
  if (argument.size() > kLongestArgument) {
    Fail(argument + L": longer than the " + std::to_wstring(kLongestArgument) + L" bytes of a DOS command line");
  }

  // Every run starts from no new file, so that none a failed run left
  // behind is ever published.
  if (!DeleteFileW(fresh.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
    Fail(fresh + L": cannot remove an old one (error " + std::to_wstring(GetLastError()) + L")");
  }
  DWORD status = RunQuorvex(argument);
  if (status != 0) {
    DeleteFileW(fresh.c_str());
    Fail(L"quorvex ended with exit code " + std::to_wstring(status) + L"; " + bulletin + L" is kept", int(status));
  }
  if (GetFileAttributesW(fresh.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Fail(L"quorvex wrote no bulletin; " + bulletin + L" is kept");
  }
  if (!WholeBulletin(fresh)) {
    DeleteFileW(fresh.c_str());
    Fail(fresh + L" is no whole bulletin; " + bulletin + L" is kept");
  }
  DWORD error = 0;
  if (!MoveIntoPlace(fresh, bulletin, error)) {
    DeleteFileW(fresh.c_str());
    Fail(fresh + L": cannot be moved over " + bulletin + L" (error " + std::to_wstring(error) + L"); it is kept");
  }
  return 0;
}
