// One file's fingerprint: its length, last-write time and one 8-bit sum per block.
#pragma once

#include <cstdint>
#include <memory>

#include "messages/error_code.h"
#include "platform/platform.h"

namespace talven {

struct Session;

constexpr size_t kTextBuffer = 256;  // fullPath and storedName: 255 bytes and a NUL

struct CheckRecord {
  // In memory only.
  int fd = -1;
  char fullPath[kTextBuffer] = {};
  // The checksum area: blockCount zero-filled bytes, owned by the record from a successful
  // fingerprint or table read until ReleaseSums.
  std::unique_ptr<uint8_t[]> sumsHandle;
  uint8_t* sums = nullptr;

  // Stored in the check table, in this order.
  int32_t size = 0;
  FileTime lastWrite = 0;
  uint16_t blockCount = 0;
  char storedName[kTextBuffer] = {};

  // Clears every field (and releases a checksum area still held).
  void Clear();
  // Obtains a zero-filled checksum area of blockCount bytes. A count of 0, or no memory,
  // fails (the record then owns no area).
  bool ObtainSums();
  void ReleaseSums();
};

// The 8-bit sum (modulo 256) of the first n bytes.
uint8_t BlockSum(const uint8_t* bytes, uint16_t n);

// Opens fullPath for reading into fd. 0, or 3 when it cannot be opened (fd is then -1).
ErrorCode OpenCheckFile(Session& session, CheckRecord& record);

// Measures the open file: size, last-write time (local when LocalFileTime is 1), block
// count and the block sums. Leaves fd open for the caller to close. 0, 4 or 5; after a
// failure the record owns no checksum area.
ErrorCode FingerprintFile(Session& session, CheckRecord& record, int16_t blockSize);

// The block count of a file: (size + blockSize - 1) / blockSize in signed 32-bit
// arithmetic (wrapping as the 32-bit machine does), truncated toward zero, low 16 bits.
// REQUIRES: blockSize > 0.
uint16_t BlockCountOf(int32_t size, int16_t blockSize);

// A file time shifted by the offset of the present time zone in force now; unchanged when
// the result would fall before 1601.
FileTime ToLocalFileTime(Session& session, FileTime time);

}  // namespace talven
