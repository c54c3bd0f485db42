// Measuring one listed file: its length, last-write time and one 8-bit sum per block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "checktable/seal_format.h"
#include "checktable/table_format.h"
#include "platform/platform.h"
#include "resources/error_code.h"
#include "settings/paths.h"

namespace talven {

// One file on its way through a run: where it is, the file while it is open, and what was
// measured of it. Never stored as it is; its fingerprint is.
struct Measurement {
  // Room for the longest path from the start, so that the paths assigned into it from file
  // to file never need more.
  Measurement() { path.reserve(kMaxPath); }

  // The full path to open, at most kMaxPath bytes; empty where no path could be formed from
  // the name.
  std::string path;
  std::unique_ptr<File> file;  // open from OpenCheckFile until measured
  FileFacts opened;  // the length and time of the file as OpenCheckFile found them
  // Why OpenCheckFile failed: the system's reason, a name too long where no path could be
  // formed; none when it did not fail.
  FailureCode openError;
  // FingerprintFile failed because the file needs more blocks than a record carries (or is
  // 2 GiB or more); opened.length says how long it is.
  bool pastBlockLimit = false;
  // FingerprintFile failed because the file holds bytes although its open found a length of
  // 0 (a pseudo-file, whose length is not known in advance).
  bool lengthUnknown = false;
  Fingerprint fingerprint;
  // Where the run takes digests: the SHA-256 of every byte read (digestTaken once
  // FingerprintFile read them all) and what the listed path is (NoteAttributes).
  bool digestTaken = false;
  Sha256Digest digest{};
  FileAttributes attributes;

  // As a fresh one: every field as it starts (the name buffer all zero), no file, no path and
  // no sums (their room kept, as Fingerprint::Clear does). Done field by field, as it is done
  // for every file.
  void Clear() {
    path.clear();
    file.reset();
    opened = FileFacts();
    openError = FailureCode();
    pastBlockLimit = false;
    lengthUnknown = false;
    fingerprint.Clear();
    digestTaken = false;
    digest = Sha256Digest{};
    attributes = FileAttributes();
  }
};

// What an error line names for a measured file: its full path, or the name as listed (or
// stored) where no path could be formed from it.
std::string ShownPath(const Measurement& file);

// The 8-bit sums (modulo 256) of the blocks of the first n bytes: sums[i] is the sum of bytes
// [i * block, min(n, (i + 1) * block)), for all BlockCountOf(n, block) blocks, the last one
// holding what is left. The one place block sums are made, at the widest vector width the
// processor has (chosen once per process); the same sums as adding byte by byte.
// REQUIRES: block > 0.
void BlockSums(const uint8_t* bytes, size_t n, size_t block, uint8_t* sums);

// Opens file.path for reading into file.file, noting its length and time in opened. kOk, or
// kErrOpenExe when it cannot be opened or is empty (file.file is then empty, and openError
// says why).
ErrorCode OpenCheckFile(Platform& platform, Measurement& file);
// What OpenCheckFile makes of an open of file.path made elsewhere (by a reader of files
// ahead): its status, the file it gave and the facts it found.
ErrorCode TakeOpenedFile(Measurement& file, const Status& status, std::unique_ptr<File> opened,
                         const FileFacts& facts);

// Notes in file.attributes what the listed path is as the file system sees it, its last
// component not followed (a link and its target), and the permission bits, owner and group
// (on Windows the attributes) of the file the open found. Where the path cannot be looked
// at, its type is "other". Called after OpenCheckFile succeeded.
void NoteAttributes(Platform& platform, Measurement& file);

// The most blocks one record can carry: the block count is read back as a signed 16-bit
// number, so a file of more blocks could never be checked in full.
constexpr int32_t kMaxBlocks = 32767;

// A read buffer of one thread, kept from file to file so that measuring many small files
// does not obtain and give back a buffer for each. Each thread that measures owns one.
class ReadBuffer {
 public:
  // At least bytes bytes, starting on a page boundary; nullptr when there is no memory for
  // it. Its bytes are not cleared: only the bytes a read delivers are summed.
  uint8_t* Get(size_t bytes);
  // This thread's digest, made when first asked for; nullptr where the library gives none.
  Sha256* Digest();

 private:
  std::unique_ptr<Sha256> digest_;
  std::unique_ptr<uint8_t[]> block_;
  uint8_t* buffer_ = nullptr;
  size_t capacity_ = 0;
};

// Measures the file that OpenCheckFile opened into file.fingerprint: size and last-write
// time (UTC) as the open found them, and the block sums, read from the start of the file
// through buffer. The time is set wherever the open found it, also when the call fails.
// Leaves the file open. After a failure the fingerprint has no sums. It makes only the Read
// calls of file.file, so it may run on another thread than the run's. Every byte of the
// file is summed, or the call fails:
//   kErrGetExeInfo  the length or the time cannot be had, the file is 2 GiB or more, it
//                   needs more than kMaxBlocks blocks, or a seek or a read fails or ends
//                   before the length taken, or a file whose length read 0 holds bytes;
//   kErrNoMemory    a block size of 0 or less, or no memory.
// An empty file has 0 blocks and no sums; it is read once to see that it is empty.
// Where digest is given, the same reads also feed it, reset first: file.digest is the
// SHA-256 of the file's bytes and file.digestTaken is set once every byte was read (a
// library failure is kErrGetExeInfo).
ErrorCode FingerprintFile(Measurement& file, int16_t blockSize, ReadBuffer& buffer,
                          Sha256* digest = nullptr);

// Shifts a measured file's last-write time to the local time of the zone in force now,
// where its open found a time: the one place a run's times are made local.
void ToLocalTime(Platform& zone, Measurement& file);

// The smallest block size at which a file of length bytes needs at most kMaxBlocks blocks;
// 0 when no block size a table can hold (at most 32767) does, or the file is 2 GiB or more.
int64_t BlockSizeNeeded(int64_t length);
// The number of blocks of a file: size / blockSize rounded up. REQUIRES: blockSize > 0,
// size >= 0.
int64_t BlockCountOf(int64_t size, int16_t blockSize);

// A file time shifted by the offset of the present time zone in force now; unchanged when
// the result would fall before 1601.
FileTime ToLocalFileTime(Platform& platform, FileTime time);

}  // namespace talven
