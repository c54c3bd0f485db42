// One file's fingerprint: its length, last-write time and one 8-bit sum per block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "resources/error_code.h"
#include "platform/platform.h"

namespace talven {

constexpr size_t kTextBuffer = 256;  // fullPath and storedName: 255 bytes and a NUL

struct CheckRecord {
  // In memory only.
  std::unique_ptr<File> file;  // open from OpenCheckFile until measured
  FileFacts opened;  // the length and time of the file as OpenCheckFile found them
  char fullPath[kTextBuffer] = {};
  // The checksum area: blockCount zero-filled bytes, owned by the record from a successful
  // fingerprint or table read until ReleaseSums. An empty file has no blocks and no area.
  std::unique_ptr<uint8_t[]> sumsHandle;
  uint8_t* sums = nullptr;

  // Stored in the check table, in this order.
  int32_t size = 0;
  FileTime lastWrite = 0;
  uint16_t blockCount = 0;
  char storedName[kTextBuffer] = {};

  // Clears every field (and releases a checksum area still held).
  void Clear();
  // Obtains a zero-filled checksum area of blockCount bytes; a count of 0 needs none and
  // succeeds. No memory fails (the record then owns no area).
  bool ObtainSums();
  void ReleaseSums();
};

// What an error line names for a record's file: its full path, or the name as listed (or
// stored) where no path could be formed from it.
std::string ShownPath(const CheckRecord& record);

// The 8-bit sums (modulo 256) of the blocks of the first n bytes: sums[i] is the sum of bytes
// [i * block, min(n, (i + 1) * block)), for all BlockCountOf(n, block) blocks, the last one
// holding what is left. The one place block sums are made, at the widest vector width the
// processor has (chosen once per process); the same sums as adding byte by byte.
// REQUIRES: block > 0.
void BlockSums(const uint8_t* bytes, size_t n, size_t block, uint8_t* sums);

// Opens fullPath for reading into file, noting its length and time in opened. kOk, or
// kErrOpenExe when it cannot be opened (file is then empty).
ErrorCode OpenCheckFile(Platform& platform, CheckRecord& record);

// The most blocks one record can carry: the block count is read back as a signed 16-bit
// number, so a file of more blocks could never be checked in full.
constexpr int32_t kMaxBlocks = 32767;

// Measures the file that OpenCheckFile opened: size and last-write time as the open found
// them (the time shifted to local time when localTime is set), block count and the block sums, read from
// the start of the file. Leaves the file open. After a failure the
// record owns no checksum area. Every byte of the file is summed, or the call fails:
//   kErrGetExeInfo  the length or the time cannot be had, the file is 2 GiB or more, it
//                   needs more than kMaxBlocks blocks, or a seek or a read fails or ends
//                   before the length taken;
//   kErrNoMemory    a block size of 0 or less, or no memory.
// An empty file has 0 blocks and no sums.
ErrorCode FingerprintFile(Platform& platform, CheckRecord& record, int16_t blockSize,
                          bool localTime);

// FingerprintFile with the last-write time left as the open found it. It makes only the Read calls of record.file, so it may run on
// another thread than the run's.
ErrorCode FingerprintFileUtc(Platform& platform, CheckRecord& record, int16_t blockSize);

// The number of blocks of a file: size / blockSize rounded up. REQUIRES: blockSize > 0,
// size >= 0.
int64_t BlockCountOf(int64_t size, int16_t blockSize);

// A file time shifted by the offset of the present time zone in force now; unchanged when
// the result would fall before 1601.
FileTime ToLocalFileTime(Platform& platform, FileTime time);

}  // namespace talven
