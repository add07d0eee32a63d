// The BBS user file USER.SL2: its tree header and 256-byte user records.
#pragma once

#include <cstdint>

#include "bbsdata/shared_file.h"
#include "platform/text.h"

constexpr uint16_t kUserRecordSize = 256;

struct UserRecord {
  uint8_t bytes[kUserRecordSize];
};

int32_t LeftLink(const UserRecord& record);
int32_t RightLink(const UserRecord& record);
// The Location field, only the characters inside the record.
void UserLocation(const UserRecord& record, Text& location);

extern SharedFile UserFile;

void UserFileStartup();
bool OpenUserFile();
int32_t RootRecordNumber();
void ReadUserRecord(UserRecord& record, int32_t number);
void CloseUserFile();
void UserFileExitHook();
