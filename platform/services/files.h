// File handles (interrupt 21h functions 3Ch to 42h). Every backend defines
// these; the build links exactly one. Each returns 0 or a DOS error number
// from services/errors.h and changes nothing when it fails. The cases in
// services/contract/ hold every backend to these answers.
#pragma once

#include <cstdint>

#include "platform/services/errors.h"

// Open mode bytes of function 3Dh: access in bits 0-2 (0 read, 1 write, 2
// read/write), sharing in bits 4-6.
enum : uint8_t {
  OpenReadWriteCompat = 0x02,
  OpenReadWriteDenyNone = 0x42,
};

// Every call reads names as DOS does. Trailing dots and spaces of each
// component are dropped ("CONFIG.SL2." is CONFIG.SL2). A last component
// whose part before any extension names a DOS device (NUL, CON, PRN, AUX,
// CLOCK$, COM1-COM4, LPT1-LPT3, in any case, with or without a colon after
// it) is that device in every directory that exists. The device opens, and
// is created, as itself: nothing on the disk is made or cut. NUL takes every
// byte written and gives none. The Linux and Windows builds have NUL and CON
// only. They refuse the other devices with 5, and COM5-COM9 and LPT4-LPT9
// too, and make no file of those names (a departure the README documents).

// Origins of function 42h.
enum : uint8_t { SeekFromStart = 0, SeekFromCurrent = 1, SeekFromEnd = 2 };

// 3Ch: creates name, or cuts an existing file of that name to length 0, and
// opens it for reading and writing in compatibility mode. It answers 3 when
// a directory of the path (or a file named as one) or the drive is missing,
// and 4 when no handle is free. It answers 5 when name is a directory, a
// read-only file, or a file the program has open through any handle under
// any name; file sharing refuses so for a file open deny-none, as the
// program opens the BBS files, and leaves the file as it was. It answers 150
// on a write-protected disk.
uint16_t DosCreate(const char* name, uint16_t& handle);

// 3Dh: opens an existing file in mode. It answers 2 when there is no such
// file, 3 when a directory or the drive is missing, 4 when no handle is
// free, 5 for a directory or for write access to a read-only file, and 12
// when the access bits are above 2. Case does not matter, and '/' separates
// as '\' does. A file on a write-protected disk opens and fails
// at its first write. The sharing bits go to DOS; the Linux build and the
// simulated machine accept them and leave the sharing to region locks.
uint16_t DosOpen(const char* name, uint8_t mode, uint16_t& handle);

// 3Eh: closes the handle and drops every region lock it holds. 6 for a
// handle that is not open.
uint16_t DosClose(uint16_t handle);

// 3Fh: reads up to count bytes at the file pointer and moves it on by done.
// Reaching the end of the file is no error: done is then less than count
// (0 at or past the end, or for a count of 0). The end is the one this
// handle knows (see DosHandleSizesAreLive). It answers 5 when the handle
// was opened for writing only, or when any byte of the range lies in a
// region that another handle or process has locked (then nothing is read
// and the pointer stays), and 6 when the handle is not open. What one handle
// wrote the others read at once.
uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done);

// 40h: writes count bytes at the file pointer, extending the file past its
// end (a gap holds whatever the disk held), and moves the pointer on by
// done. A full disk is no error: done is then less than count. It answers 5
// for a handle opened for reading only and for a range that meets another
// holder's lock (then nothing is written and the pointer stays) or reaches
// past 4 GB; 6 when the handle is not open; 150 when the disk is
// write-protected. A count of 0 cuts or extends the file to the
// pointer, as DOS does; the Linux build writes nothing there, a departure
// DEVELOPMENT.md documents (the program never asks for either).
uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done);

// 42h: sets the 32-bit file pointer to offset from origin and answers where
// it is. From the start the offset is unsigned, as DOS's CX:DX: a negative
// one lands near 4 GB. A pointer past the end is no error. The end is the
// size this handle knows (see DosHandleSizesAreLive). It answers 1 for any
// other origin and 6 when the handle is not open.
uint16_t DosSeek(uint16_t handle, int32_t offset, uint8_t origin, int32_t& position);

// Whether every handle's end is the file's live size. True on Linux, where
// each read and each seek from the end sees the size the file has at that
// moment, however it grew or shrank. False on DOS and on the simulated
// machine (unless a test makes them live): there each open file keeps the
// size it learned when it was opened. A node appending through a handle of
// its own does not move that size; only writes through this handle grow it.
bool DosHandleSizesAreLive();

// Whether handle and other, a handle opened after it on the same name, reach
// one file. On DOS they always do: file sharing refuses to rename or delete
// a file that is open, and a DOS name has neither links nor case. On Linux
// the name can come to reach another file while the first stays open (a
// file renamed over it, a symbolic link switched, another spelling of it
// made beside it), so the Linux build compares device and inode, and the
// simulated machine its files. 6 when either handle is not open.
uint16_t DosSameFile(uint16_t handle, uint16_t other, bool& same);

// 44h/00h (device information): whether handle is a character device (NUL,
// CON, any device a name reaches) rather than a file on a disk. It answers 6
// when the handle is not open.
uint16_t DosHandleIsDevice(uint16_t handle, bool& device);

// Not a DOS function but a hint, never an answer: how records of one size,
// numbered from 1, lead to each other. Each record holds links, the 32-bit
// numbers of other records, at the bytes linkAt names. The program goes on
// from a record through the first of its links, in the order of linkAt, that
// is not 0; where all are 0, the chain ends there.
struct RecordLinks {
  uint32_t firstAt;   // where record 1 starts
  uint16_t size;      // of every record
  uint8_t linkAt[2];  // where each link lies in a record, in the order they are tried
};

// Tells the backend that the program will soon read record number record of
// the file and, after it, the records its links lead to. The Linux build
// starts bringing those records into the processor's caches, a few records
// ahead of the reads that follow; DOS does nothing, and the simulated machine
// records the hint. Reads nothing for the program, moves no pointer, answers
// nothing and never fails: a handle that is not open, a record below 1 or
// past the end, links outside the record, are all taken and come to nothing.
void PrefetchRecords(uint16_t handle, const RecordLinks& links, int32_t record);
