// Every place that a "Runtime error NNN at SSSS:OOOO." line can name, in one
// table: the segment groups the places of one module, the offset numbers
// them within it.
#pragma once

#include <cstdint>

#define QUORVEX_ERROR_SITES(X)         \
  X(ConsoleLine, 0x0001, 0x0001)       \
  X(ConsoleClear, 0x0001, 0x0002)      \
  X(ExitHooks, 0x0001, 0x0003)         \
  X(SmallBlock, 0x0001, 0x0004)        \
  X(ReportCreate, 0x0002, 0x0001)      \
  X(ReportReopen, 0x0002, 0x0002)      \
  X(ReportLine, 0x0002, 0x0003)        \
  X(ReportClose, 0x0002, 0x0004)       \
  X(RefreshOldSize, 0x0021, 0x0001)    \
  X(RefreshNewSize, 0x0021, 0x0002)    \
  X(RefreshTailSize, 0x0021, 0x0003)   \
  X(RefreshBuffer, 0x0021, 0x0004)     \
  X(RefreshCloseFresh, 0x0021, 0x0005) \
  X(WalkStack, 0x0140, 0x0001)         \
  X(WalkVisited, 0x0140, 0x0002)       \
  X(ConfigSeek, 0x0220, 0x0001)        \
  X(ConfigRead, 0x0220, 0x0002)        \
  X(NodesSize, 0x0220, 0x0003)         \
  X(UserFileSize, 0x0230, 0x0001)

enum ErrorSite : uint32_t {
#define QUORVEX_SITE_VALUE(name, segment, offset) Site##name = uint32_t(segment) << 16 | (offset),
  QUORVEX_ERROR_SITES(QUORVEX_SITE_VALUE)
#undef QUORVEX_SITE_VALUE
};

// Every place is a case label here, so two places with one number do not compile.
constexpr bool IsErrorSite(uint32_t site) {
  switch (site) {
#define QUORVEX_SITE_CASE(name, segment, offset) case Site##name:
    QUORVEX_ERROR_SITES(QUORVEX_SITE_CASE)
#undef QUORVEX_SITE_CASE
    return true;
    default: return false;
  }
}
static_assert(IsErrorSite(SiteConsoleLine));
