// The BBS user file USER.SL2: its tree header and 256-byte user records.
#pragma once

#include <cstdint>

#include "platform/text.h"

constexpr uint16_t kUserRecordSize = 256;

struct UserRecord {
  uint8_t bytes[kUserRecordSize];
};

int32_t LeftLink(const UserRecord& record);
int32_t RightLink(const UserRecord& record);
// The Location field where it lies in the record. Only the characters that
// lie inside the record are in the view, whatever its length byte says.
TextView UserLocation(const UserRecord& record);

// Start-up step. Marks the user file closed; an exit hook closes it on every
// end of the program.
void UserFileStartup();
// Opens DataPath followed by USER.SL2; a record size other than 256 is refused
// with a console line and exit code 2.
bool OpenUserFile();
int32_t RootRecordNumber();
void ReadUserRecord(UserRecord& record, int32_t number);
// Whether record number has a place in a file of 32-bit positions, past its
// header (see RecordInRange); only a damaged file links to one that has not.
bool UserRecordInRange(int32_t number);
// The two links of a user record, each named by the byte it starts at.
enum class UserLink : uint8_t { Left = 1, Right = 5 };
// A hint that a walk comes to record number soon and goes on from each record
// through its link first, or where that is 0, its link then. It reads nothing
// and changes nothing.
void PrefetchUserRecords(int32_t number, UserLink first, UserLink then);
// The whole records the file holds now, as this handle sees its size. A
// file shorter than the furthest byte a read of it has reached was cut
// under the reads, which some hosts then answer with zeros in place of the
// bytes gone: the run ends with the READ Error line of a short read (100)
// and exit code 2, as that read would have.
int32_t UserRecordCount();
// The same check once the walk is done: on a host where handles see the
// live size, a node may have cut the file under the walk's last reads.
void CheckUserFileLength();
void CloseUserFile();
// A user file the program will not count: shows the line, followed by
// " on file " and the file's name, and ends the run with exit code 2.
[[noreturn]] void RefuseUserFile(Text& line);
