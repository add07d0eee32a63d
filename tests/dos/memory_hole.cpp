// MEMHOLE.COM: runs a program with only a hole of free conventional memory,
// directly below a block that MEMHOLE holds, as a resident program would.
//   MEMHOLE KB FINDINGS PROGRAM [ARGUMENTS]
// It takes all free memory, leaves KB kilobytes free low in memory and fills
// the block above the hole with a pattern, runs PROGRAM there with ARGUMENTS,
// then writes name=value lines to the file FINDINGS and ends with PROGRAM's
// exit code (254 when it could not set up or run it):
//   adjacent  1 when the filled block starts right after the hole
//   free      paragraphs free before PROGRAM ran (all of them in the hole)
//   after     paragraphs free once PROGRAM had ended
//   changed   paragraphs of the filled block that PROGRAM changed (what DOS's
//             loader writes there left out, see UndoLoaderWrites)
//   chain     1 when DOS's chain of memory blocks is whole afterwards
#include "platform/dos/machine.h"
#include "report/driver.h"

// Runs childName with execBlock through DOS's EXEC (4B00h). DOS keeps no
// register but CS:IP across it, so SS:SP is kept where CS reaches it.
extern "C" {
void RunChild();
char childName[128];
uint16_t execBlock[7];
uint16_t execResult;
uint16_t execFailed;
uint16_t childSp;
}
asm(".code16\n"
    "RunChild:\n"
    "  pushal\n"
    "  pushw %ds\n"
    "  pushw %es\n"
    "  movw %sp, %cs:childSp\n"
    "  movw $childName, %dx\n"
    "  movw $execBlock, %bx\n"
    "  movw $0x4B00, %ax\n"
    "  int $0x21\n"
    "  movw %ax, %cs:execResult\n"
    "  sbbw %ax, %ax\n"
    "  movw %ax, %cs:execFailed\n"
    "  movw %cs, %ax\n"
    "  cli\n"
    "  movw %ax, %ss\n"
    "  movw %cs:childSp, %sp\n"
    "  sti\n"
    "  popw %es\n"
    "  popw %ds\n"
    "  popal\n"
    "  retl\n"
    ".code16gcc\n");

namespace {

constexpr uint16_t kOwnParagraphs = 0x1000;
constexpr uint8_t kSetupFailed = 254;
constexpr int kMaxGrabbed = 16;

uint8_t findings[256];
uint16_t findingsLength;
uint8_t childTail[128];

void Put(const char* name, uint32_t value) {
  for (; *name != 0; ++name) findings[findingsLength++] = uint8_t(*name);
  findings[findingsLength++] = '=';
  char digits[10];
  int count = 0;
  do {
    digits[count++] = char('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) findings[findingsLength++] = uint8_t(digits[--count]);
  findings[findingsLength++] = '\r';
  findings[findingsLength++] = '\n';
}

[[noreturn]] void End(const char* path, uint8_t code) {
  Registers create{0x3C00, 0, 0, Near(path), 0, 0};
  if (!Dos(create)) {
    Registers write{0x4000, create.ax & 0xFFFF, findingsLength, Near(findings), 0, 0};
    Dos(write);
    Registers close{0x3E00, create.ax & 0xFFFF, 0, 0, 0, 0};
    Dos(close);
  }
  Registers end{uint32_t(0x4C00 | code), 0, 0, 0, 0, 0};
  Dos(end);
  __builtin_unreachable();
}

// The paragraphs of the largest free block.
uint16_t LargestFree() {
  Registers r{0x4800, 0xFFFF, 0, 0, 0, 0};
  Dos(r);
  return uint16_t(r.bx);
}

uint16_t Allocate(uint16_t paragraphs) {
  Registers r{0x4800, paragraphs, 0, 0, 0, 0};
  return Dos(r) ? 0 : uint16_t(r.ax);
}

bool Resize(uint16_t segment, uint16_t paragraphs) {
  Registers r{0x4A00, paragraphs, 0, 0, 0, 0};
  return !DosWithEs(r, segment);
}

void Free(uint16_t segment) {
  Registers r{0x4900, 0, 0, 0, 0, 0};
  DosWithEs(r, segment);
}

uint32_t Pattern(uint16_t segment, uint16_t offset) { return (uint32_t(segment) << 16 | offset) ^ 0xA55A3CC3; }

void Fill(uint16_t segment, uint16_t paragraphs) {
  for (uint16_t p = 0; p < paragraphs; ++p) {
    for (uint16_t offset = 0; offset < 16; offset += 4) {
      PutFarDword(uint16_t(segment + p), offset, Pattern(uint16_t(segment + p), offset));
    }
  }
}

uint32_t Changed(uint16_t segment, uint16_t paragraphs) {
  uint32_t changed = 0;
  for (uint16_t p = 0; p < paragraphs; ++p) {
    for (uint16_t offset = 0; offset < 16; offset += 4) {
      if (FarDword(uint16_t(segment + p), offset) != Pattern(uint16_t(segment + p), offset)) {
        ++changed;
        break;
      }
    }
  }
  return changed;
}

// DOS's loader writes at the top of a .COM's 64 KB segment before the program
// runs, even when the block ends below it: a zero word at PSP:FFFEh, and
// under DOSBox also the program's start address below it (PSP:FFFAh), which
// DOSBox jumps to from there. Those bytes are put back, so that only what the
// program itself wrote shows. The program's PSP is still in the hole: it starts with INT 20h
// and names the hole's end.
void UndoLoaderWrites(uint16_t hole, uint16_t holeEnd, uint16_t filled, uint16_t paragraphs) {
  for (uint16_t psp = hole; psp < holeEnd; ++psp) {
    if (FarWord(psp, 0) != 0x20CD || FarWord(psp, 2) != holeEnd) continue;
    uint32_t top = uint32_t(psp) * 16 + 0xFFF0;  // the paragraph of PSP:FFF0h to PSP:FFFFh
    uint32_t start = uint32_t(filled) * 16;
    if (top >= start && top < start + uint32_t(paragraphs) * 16) {
      uint16_t segment = uint16_t((top - start) / 16 + filled);
      PutFarDword(segment, 8, Pattern(segment, 8));
      PutFarDword(segment, 12, Pattern(segment, 12));
    }
    return;
  }
}

// Every block header from DOS's first one on is marked 'M', up to the last, 'Z'.
bool ChainWhole() {
  uint16_t listSegment;
  uint16_t listOffset;
  asm volatile("movb $0x52, %%ah\n\tint $0x21\n\tmovw %%es, %0\n\tpushw %%ds\n\tpopw %%es"
               : "=r"(listSegment), "=b"(listOffset)
               :
               : "eax", "memory");
  uint16_t block = FarWord(listSegment, uint16_t(listOffset - 2));
  for (int steps = 0; steps < 1000; ++steps) {
    uint8_t mark = FarByte(block, 0);
    if (mark == 'Z') return true;
    if (mark != 'M') return false;
    block = uint16_t(block + FarWord(block, 3) + 1);
  }
  return false;
}

// The command tail's words: KB, FINDINGS and PROGRAM, each ending in a zero
// byte in place; the rest becomes the program's own tail.
uint8_t tail[128];

char* NextWord(uint8_t*& at, uint8_t* end) {
  while (at < end && *at == ' ') ++at;
  char* word = reinterpret_cast<char*>(at);
  while (at < end && *at != ' ') ++at;
  if (at < end) *at++ = 0;
  return word;
}

}  // namespace

void ProgramMain() {
  uint8_t length = FarByte(OwnSegment(), 0x80);
  for (uint8_t i = 0; i < length; ++i) tail[i] = FarByte(OwnSegment(), uint16_t(0x81 + i));
  uint8_t* at = tail;
  uint8_t* end = tail + length;
  const char* kilobytes = NextWord(at, end);
  const char* path = NextWord(at, end);
  const char* program = NextWord(at, end);
  uint16_t hole = 0;
  for (const char* c = kilobytes; *c >= '0' && *c <= '9'; ++c) hole = uint16_t(hole * 10 + (*c - '0'));
  hole = uint16_t(hole * 64);
  uint8_t rest = uint8_t(end - at);
  childTail[0] = uint8_t(rest + 1);
  childTail[1] = ' ';
  for (uint8_t i = 0; i < rest; ++i) childTail[2 + i] = at[i];
  childTail[2 + rest] = '\r';
  for (int i = 0; program[i] != 0; ++i) childName[i] = program[i];

  // The hole at the start of the largest free block, the filled block right
  // after it, and every other free block taken, so that only the hole is free.
  if (!Resize(OwnSegment(), kOwnParagraphs)) End(path, kSetupFailed);
  uint16_t holeBlock = Allocate(LargestFree());
  if (holeBlock == 0 || !Resize(holeBlock, hole)) End(path, kSetupFailed);
  uint16_t filledParagraphs = LargestFree();
  uint16_t filled = Allocate(filledParagraphs);
  if (filled == 0) End(path, kSetupFailed);
  Put("adjacent", filled == holeBlock + hole + 1);
  Fill(filled, filledParagraphs);
  uint16_t grabbed[kMaxGrabbed];
  int grabbedCount = 0;
  for (uint16_t size; grabbedCount < kMaxGrabbed && (size = LargestFree()) != 0;) {
    grabbed[grabbedCount++] = Allocate(size);
  }
  Free(holeBlock);
  Put("free", LargestFree());

  uint16_t ds = OwnSegment();
  uint16_t block[7] = {0, uint16_t(reinterpret_cast<uintptr_t>(childTail)), ds, 0x5C, ds, 0x6C, ds};
  for (int i = 0; i < 7; ++i) execBlock[i] = block[i];
  RunChild();
  if (execFailed != 0) End(path, kSetupFailed);
  Registers code{0x4D00, 0, 0, 0, 0, 0};
  Dos(code);

  Put("after", LargestFree());
  UndoLoaderWrites(holeBlock, uint16_t(holeBlock + hole), filled, filledParagraphs);
  Put("changed", Changed(filled, filledParagraphs));
  Put("chain", ChainWhole());
  Free(filled);
  while (grabbedCount > 0) Free(grabbed[--grabbedCount]);
  End(path, uint8_t(code.ax));
}
