#include "checktable/check_record.h"

#include <algorithm>
#include <new>

#include "app/session.h"
#include "platform/file_io.h"

namespace talven {
namespace {

// Files are read in pieces of whole blocks of about this many bytes, so that a large file
// costs few system calls; the sums are those of reading block by block.
constexpr size_t kReadPiece = 1 << 20;

}  // namespace

void CheckRecord::Clear() { *this = CheckRecord(); }

bool CheckRecord::ObtainSums() {
  ReleaseSums();
  if (blockCount == 0) return false;
  sumsHandle.reset(new (std::nothrow) uint8_t[blockCount]());
  sums = sumsHandle.get();
  return sums != nullptr;
}

void CheckRecord::ReleaseSums() {
  sumsHandle.reset();
  sums = nullptr;
}

uint8_t BlockSum(const uint8_t* bytes, uint16_t n) {
  // Byte-wide additions wrap modulo 256 exactly as the sum does, and vectorise.
  uint8_t sum = 0;
  for (uint16_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  return sum;
}

uint16_t BlockCountOf(int32_t size, int16_t blockSize) {
  // The 32-bit sum wraps as on the machine the tables were first made on.
  auto top = static_cast<int32_t>(static_cast<uint32_t>(size) + static_cast<uint32_t>(blockSize) -
                                  1u);
  return static_cast<uint16_t>(top / blockSize);
}

FileTime ToLocalFileTime(Session& session, FileTime time) {
  int64_t shift = session.platform.UtcOffsetNow() * kFileTimeTicksPerSecond;
  if (shift < 0 && time < static_cast<FileTime>(-shift)) return time;
  return time + static_cast<FileTime>(shift);
}

ErrorCode OpenCheckFile(Session& session, CheckRecord& record) {
  record.fd = session.platform.OpenRead(record.fullPath);
  return record.fd < 0 ? kErrOpenExe : kOk;
}

ErrorCode FingerprintFile(Session& session, CheckRecord& record, int16_t blockSize) {
  Platform& platform = session.platform;
  int64_t length = platform.FileLength(record.fd);
  // A file of 2 GiB or more cannot be measured in the 32-bit size field.
  if (length < 0 || length > INT32_MAX) {
    record.size = -1;
    return kErrGetExeInfo;
  }
  record.size = static_cast<int32_t>(length);
  FileTime written = 0;
  if (!platform.LastWriteTime(record.fd, &written)) written = 0;
  record.lastWrite =
      session.settings.LocalFileTime == 1 ? ToLocalFileTime(session, written) : written;
  // A block size of 0 or less has no blocks to sum; it fails like an unobtainable area
  // instead of dividing by zero.
  if (blockSize <= 0) {
    record.blockCount = 0;
    record.ReleaseSums();
    return kErrNoMemory;
  }
  record.blockCount = BlockCountOf(record.size, blockSize);
  if (!record.ObtainSums()) return kErrNoMemory;

  // The loop runs while i < blockCount as signed 16-bit values: a count of 32768 or more
  // sums nothing, and its sums stay 0.
  const auto blocks = static_cast<int16_t>(record.blockCount);
  const auto block = static_cast<size_t>(blockSize);
  // One buffer of whole blocks, no larger than the blocks to be read. Only the bytes a read
  // delivers are summed, so the buffer need not be cleared.
  const size_t piece =
      std::max<size_t>(1, std::min<size_t>(kReadPiece / block, blocks > 0 ? blocks : 1));
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[piece * block]);
  if (!buffer) {
    record.ReleaseSums();
    return kErrNoMemory;
  }
  if (!platform.SeekStart(record.fd)) {
    record.ReleaseSums();
    return kErrGetExeInfo;
  }
  for (int32_t i = 0; i < blocks;) {
    size_t want = std::min(piece, static_cast<size_t>(blocks - i));
    int64_t got = ReadFully(platform, record.fd, buffer.get(), want * block);
    if (got < 0) {
      record.ReleaseSums();
      return kErrGetExeInfo;
    }
    // Past the end of the file (it shrank since its length was taken) blocks sum to 0.
    for (size_t k = 0; k < want; ++k, ++i) {
      size_t offset = k * block;
      size_t n = static_cast<size_t>(got) > offset
                     ? std::min(block, static_cast<size_t>(got) - offset)
                     : 0;
      record.sums[i] = BlockSum(buffer.get() + offset, static_cast<uint16_t>(n));
    }
    if (static_cast<size_t>(got) < want * block) break;
  }
  return kOk;
}

}  // namespace talven
