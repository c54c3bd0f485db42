#include "checktable/measurement.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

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

int64_t BlockCountOf(int64_t size, int16_t blockSize) { return (size + blockSize - 1) / blockSize; }

int64_t BlockSizeNeeded(int64_t length) {
  if (length < 0 || length > INT32_MAX) return 0;
  const int64_t needed = length == 0 ? 1 : (length + kMaxBlocks - 1) / kMaxBlocks;
  return needed > INT16_MAX ? 0 : needed;
}

FileTime ToLocalFileTime(Platform& platform, FileTime time) {
  int64_t shift = platform.UtcOffsetNow() * kFileTimeTicksPerSecond;
  if (shift < 0 && time < static_cast<FileTime>(-shift)) return time;
  return time + static_cast<FileTime>(shift);
}

std::string ShownPath(const Measurement& file) {
  return !file.path.empty() ? file.path : file.fingerprint.Name();
}

ErrorCode OpenCheckFile(Platform& platform, Measurement& file) {
  file.opened = FileFacts();
  file.openError = FailureCode();
  // No path could be formed from the name: joined to its folder it is longer than a path
  // may be, and is refused rather than cut.
  if (file.path.empty()) {
    file.openError = {Failure::kNameTooLong, NativeCode(Failure::kNameTooLong)};
    return kErrOpenExe;
  }
  Status status = platform.OpenRead(file.path, &file.file, &file.opened);
  if (status.ok()) return kOk;
  file.openError = status.failure();
  return kErrOpenExe;
}

ErrorCode TakeOpenedFile(Measurement& file, const Status& status, std::unique_ptr<File> opened,
                         const FileFacts& facts) {
  file.opened = FileFacts();
  file.openError = FailureCode();
  file.file.reset();
  if (!status.ok()) {
    file.openError = status.failure();
    return kErrOpenExe;
  }
  file.file = std::move(opened);
  file.opened = facts;
  return kOk;
}

Sha256* ReadBuffer::Digest() {
  if (!digest_) digest_ = CreateSha256();
  return digest_.get();
}

uint8_t* ReadBuffer::Get(size_t bytes) {
  // The buffer starts on a page boundary: the kernel copies into it with its fastest string
  // moves only when the destination is aligned (a buffer from plain new starts 16 bytes into
  // a page, and a read of large files then took about a fifth longer on an AMD EPYC). The
  // alignment is made by hand, from a block one page larger.
  constexpr size_t kPage = 4096;
  if (capacity_ < bytes) {
    block_.reset();
    buffer_ = nullptr;
    capacity_ = 0;
    block_.reset(new (std::nothrow) uint8_t[bytes + kPage]);
    if (!block_) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(block_.get());
    buffer_ = block_.get() + ((kPage - start % kPage) % kPage);
    capacity_ = bytes;
  }
  return buffer_;
}

namespace {

// A fingerprint's sums area of n zero bytes; false when there is no memory for it.
bool ObtainSums(Fingerprint& fingerprint, size_t n) {
  try {
    fingerprint.sums.assign(n, 0);
    return true;
  } catch (const std::bad_alloc&) {
    fingerprint.sums.clear();
    return false;
  }
}

// The digest of what was read, once every byte was.
ErrorCode FinishDigest(Measurement& file, Sha256* digest) {
  if (digest == nullptr) return kOk;
  if (!digest->Finish(&file.digest)) {
    file.fingerprint.sums.clear();
    return kErrGetExeInfo;
  }
  file.digestTaken = true;
  return kOk;
}

}  // namespace

ErrorCode FingerprintFile(Measurement& file, int16_t blockSize, ReadBuffer& readBuffer,
                          Sha256* digest) {
  Fingerprint& f = file.fingerprint;
  f.sums.clear();
  file.digestTaken = false;
  if (digest != nullptr && !digest->Reset()) return kErrGetExeInfo;
  file.pastBlockLimit = false;
  file.lengthUnknown = false;
  const int64_t length = file.opened.length;
  // The time as the open found it, also for a file too long to measure: a check still
  // compares it.
  if (file.opened.timeKnown) f.lastWrite = file.opened.lastWrite;
  // A file of 2 GiB or more cannot be measured in the 32-bit size field.
  if (length < 0 || length > INT32_MAX) {
    f.size = -1;
    file.pastBlockLimit = length > INT32_MAX;
    return kErrGetExeInfo;
  }
  f.size = static_cast<int32_t>(length);
  // A time that cannot be read is an error, never a time of 0 that a later check compares.
  if (!file.opened.timeKnown) return kErrGetExeInfo;
  // A block size of 0 or less has no blocks to sum; it fails like an unobtainable area
  // instead of dividing by zero.
  if (blockSize <= 0) return kErrNoMemory;
  // More blocks than a record can carry would leave part of the file unsummed.
  const int64_t blocks = BlockCountOf(length, blockSize);
  if (blocks > kMaxBlocks) {
    file.pastBlockLimit = true;
    return kErrGetExeInfo;
  }
  if (!ObtainSums(f, static_cast<size_t>(blocks))) return kErrNoMemory;
  if (blocks == 0) {
    // A length of 0 is taken only once a read finds the end at once: a pseudo-file (as in
    // /proc) reports 0 whatever it holds, and a fingerprint of no bytes would pass it
    // whatever it came to hold.
    uint8_t probe = 0;
    size_t got = 0;
    if (!file.file->Read(&probe, 1, &got).ok()) return kErrGetExeInfo;
    if (got != 0) {
      file.lengthUnknown = true;
      return kErrGetExeInfo;
    }
    return FinishDigest(file, digest);
  }

  const auto block = static_cast<size_t>(blockSize);
  // One buffer of whole blocks, no larger than the blocks to be read. Only the bytes a read
  // delivers are summed, so the buffer need not be cleared.
  const size_t piece =
      std::max<size_t>(1, std::min<size_t>(kReadPiece / block, static_cast<size_t>(blocks)));
  uint8_t* buffer = readBuffer.Get(piece * block);
  if (buffer == nullptr) {
    f.sums.clear();
    return kErrNoMemory;
  }
  size_t left = static_cast<size_t>(length);
  for (int64_t i = 0; i < blocks;) {
    size_t want = std::min(piece * block, left);
    // A file that ends before the length taken (it shrank meanwhile) was not measured in
    // full: an error, not blocks that sum to 0.
    // Bytes read ahead are summed where they are, not copied into the buffer first.
    const uint8_t* bytes = nullptr;
    if (!file.file->TakeHeld(want, &bytes)) {
      size_t got = 0;
      if (!ReadFully(*file.file, buffer, want, &got).ok() || got != want) {
        f.sums.clear();
        return kErrGetExeInfo;
      }
      bytes = buffer;
    }
    BlockSums(bytes, want, block, f.sums.data() + i);
    if (digest != nullptr && !digest->Update(bytes, want)) {
      f.sums.clear();
      return kErrGetExeInfo;
    }
    i += BlockCountOf(static_cast<int64_t>(want), blockSize);
    left -= want;
  }
  return FinishDigest(file, digest);
}

void NoteAttributes(Platform& platform, Measurement& file) {
  FileAttributes& a = file.attributes;
  a = FileAttributes();
  PathType type = PathType::kRegular;
  // What the open found of the path itself, where it could tell, saves asking again.
  if (!file.opened.plainRegular && !platform.Describe(file.path, &type, &a.target).ok()) {
    type = PathType::kOther;
    a.target.clear();
  }
  a.type = PathTypeName(type);
  const FileFacts& facts = file.opened;
  a.mode = facts.mode;
  a.owner = facts.owner;
  a.group = facts.group;
  a.windows = facts.attributesKnown;
  if (a.windows) {
    for (auto [bit, name] : {std::pair{kAttributeReadOnly, "readonly"},
                             {kAttributeHidden, "hidden"},
                             {kAttributeSystem, "system"},
                             {kAttributeReparse, "reparse"}}) {
      if ((facts.attributes & bit) == 0) continue;
      if (!a.attributes.empty()) a.attributes += ',';
      a.attributes += name;
    }
  }
}

void ToLocalTime(Platform& zone, Measurement& file) {
  if (file.opened.timeKnown) {
    file.fingerprint.lastWrite = ToLocalFileTime(zone, file.fingerprint.lastWrite);
  }
}

}  // namespace talven
