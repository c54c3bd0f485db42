#include "checktable/check_record.h"

#include <algorithm>
#include <new>

#include "platform/file_io.h"

namespace talven {
namespace {

// Files are read in pieces of whole blocks of about this many bytes: few enough system calls
// for a large file, and a piece small enough to stay in the processor's cache between the
// kernel's copy into it and the sums read from it (measured from 64 KiB to 1 MiB on files of
// 16 MiB: 192 to 256 KiB fastest, 1 MiB about a fifth slower; bench/RESULTS.md). The sums
// are those of reading block by block.
constexpr size_t kReadPiece = 256 << 10;

}  // namespace

void CheckRecord::Clear() { *this = CheckRecord(); }

bool CheckRecord::ObtainSums() {
  ReleaseSums();
  if (blockCount == 0) return true;
  sumsHandle.reset(new (std::nothrow) uint8_t[blockCount]());
  sums = sumsHandle.get();
  return sums != nullptr;
}

void CheckRecord::ReleaseSums() {
  sumsHandle.reset();
  sums = nullptr;
}

int64_t BlockCountOf(int64_t size, int16_t blockSize) { return (size + blockSize - 1) / blockSize; }

FileTime ToLocalFileTime(Platform& platform, FileTime time) {
  int64_t shift = platform.UtcOffsetNow() * kFileTimeTicksPerSecond;
  if (shift < 0 && time < static_cast<FileTime>(-shift)) return time;
  return time + static_cast<FileTime>(shift);
}

std::string ShownPath(const CheckRecord& record) {
  return record.fullPath[0] != '\0' ? record.fullPath : record.storedName;
}

ErrorCode OpenCheckFile(Platform& platform, CheckRecord& record) {
  record.opened = FileFacts();
  return platform.OpenRead(record.fullPath, &record.file, &record.opened).ok() ? kOk
                                                                              : kErrOpenExe;
}

namespace {

// The calling thread's read buffer of at least bytes bytes (at most a read piece), kept
// from file to file so that measuring many small files does not obtain and give back a
// buffer for each; nullptr when there is no memory for it. Its bytes are not cleared: only
// the bytes a read delivers are summed.
uint8_t* ReadBuffer(size_t bytes) {
  thread_local std::unique_ptr<uint8_t[]> buffer;
  thread_local size_t capacity = 0;
  if (capacity < bytes) {
    buffer.reset();
    capacity = 0;
    buffer.reset(new (std::nothrow) uint8_t[bytes]);
    if (!buffer) return nullptr;
    capacity = bytes;
  }
  return buffer.get();
}

// FingerprintFile; the time is made local when localTime is set.
ErrorCode Fingerprint(Platform& platform, bool localTime, CheckRecord& record, int16_t blockSize) {
  const int64_t length = record.opened.length;
  // A file of 2 GiB or more cannot be measured in the 32-bit size field.
  if (length < 0 || length > INT32_MAX) {
    record.size = -1;
    return kErrGetExeInfo;
  }
  record.size = static_cast<int32_t>(length);
  // A time that cannot be read is an error, never a time of 0 that a later check compares.
  if (!record.opened.timeKnown) return kErrGetExeInfo;
  const FileTime written = record.opened.lastWrite;
  record.lastWrite = localTime ? ToLocalFileTime(platform, written) : written;
  // A block size of 0 or less has no blocks to sum; it fails like an unobtainable area
  // instead of dividing by zero.
  if (blockSize <= 0) {
    record.blockCount = 0;
    record.ReleaseSums();
    return kErrNoMemory;
  }
  // More blocks than a record can carry would leave part of the file unsummed.
  const int64_t blocks = BlockCountOf(length, blockSize);
  if (blocks > kMaxBlocks) {
    record.blockCount = 0;
    record.ReleaseSums();
    return kErrGetExeInfo;
  }
  record.blockCount = static_cast<uint16_t>(blocks);
  if (!record.ObtainSums()) return kErrNoMemory;
  if (blocks == 0) return kOk;

  const auto block = static_cast<size_t>(blockSize);
  // One buffer of whole blocks, no larger than the blocks to be read. Only the bytes a read
  // delivers are summed, so the buffer need not be cleared.
  const size_t piece =
      std::max<size_t>(1, std::min<size_t>(kReadPiece / block, static_cast<size_t>(blocks)));
  uint8_t* buffer = ReadBuffer(piece * block);
  if (buffer == nullptr) {
    record.ReleaseSums();
    return kErrNoMemory;
  }
  size_t left = static_cast<size_t>(length);
  for (int64_t i = 0; i < blocks;) {
    size_t want = std::min(piece * block, left);
    // A file that ends before the length taken (it shrank meanwhile) was not measured in
    // full: an error, not blocks that sum to 0.
    size_t got = 0;
    if (!ReadFully(*record.file, buffer, want, &got).ok() || got != want) {
      record.ReleaseSums();
      return kErrGetExeInfo;
    }
    BlockSums(buffer, want, block, record.sums + i);
    i += BlockCountOf(static_cast<int64_t>(want), blockSize);
    left -= want;
  }
  return kOk;
}

}  // namespace

ErrorCode FingerprintFile(Platform& platform, CheckRecord& record, int16_t blockSize,
                          bool localTime) {
  return Fingerprint(platform, localTime, record, blockSize);
}

ErrorCode FingerprintFileUtc(Platform& platform, CheckRecord& record, int16_t blockSize) {
  return Fingerprint(platform, false, record, blockSize);
}

}  // namespace talven
