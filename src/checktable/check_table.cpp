#include "checktable/check_table.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/coding.h"
#include "platform/file_io.h"
#include "platform/platform.h"

namespace talven {
namespace {

// The table is written and read in pieces of about this many bytes: few system calls, and
// a buffer whose pages are touched once (a fresh page costs more than a system call).
constexpr size_t kTablePiece = 256 << 10;

// The widest record image: the fixed fields and a name field of kMaxNameWidth bytes.
constexpr size_t kMaxRecordImage = kRecordFixedBytes + kMaxNameWidth;
// A record's fixed part and name, read into a buffer on the stack; only a record length
// beyond what the settings allow needs one from the heap.
class RecordImage {
 public:
  explicit RecordImage(size_t length) {
    if (length > sizeof stack_) heap_.resize(length);
  }
  uint8_t* data() { return heap_.empty() ? stack_ : heap_.data(); }

 private:
  uint8_t stack_[kMaxRecordImage];
  std::vector<uint8_t> heap_;
};

// The most bytes one record adds to a piece: its image and the sums of 65,535 blocks.
constexpr size_t kMaxRecordBytes = kMaxRecordImage + 0xFFFF;

}  // namespace

ErrorCode TableWriter::Create(const std::string& settingsPath) {
  // The settings file is never written, under any name it may have.
  if (SameFile(platform_, path_, settingsPath)) return kErrOpenCheckTable;
  if (!table_.Begin(platform_, path_).ok()) return kErrOpenCheckTable;
  // One piece's room, filled and written again and again, never grown and copied.
  pending_.reserve(kTablePiece + kMaxRecordBytes);
  header_.blockSize = format_.blockSize;
  uint8_t head[kTableHeaderBytes];
  EncodeTableHeader(header_, head);
  if (!WriteFully(table_.file(), head, sizeof head).ok()) {
    Abandon();
    return kErrOpenCheckTable;
  }
  return kOk;
}

bool TableWriter::Flush() {
  bool ok = WriteFully(table_.file(), pending_.data(), pending_.size()).ok();
  pending_.clear();
  return ok;
}

ErrorCode TableWriter::Add(const Fingerprint& fingerprint) {
  EncodeRecord(fingerprint, format_, &pending_);
  if (pending_.size() >= kTablePiece && !Flush()) return kErrWriteCheckTable;
  ++header_.count;
  return kOk;
}

ErrorCode TableWriter::Finish(const std::function<bool()>& alongside) {
  uint8_t head[kTableHeaderBytes];
  EncodeTableHeader(header_, head);
  bool written = Flush() && table_.file().SeekStart().ok() &&
                 WriteFully(table_.file(), head, sizeof head).ok();
  // Durable and closed before the rename, so that a crash after it finds the new table whole.
  if (!written || !table_.Close().ok()) {
    Abandon();
    return kErrWriteCheckTable;
  }
  // With a file to put in place after the table, the old table keeps a second name until
  // that is done, so that a failure there puts it back: the two stay a pair.
  switch (table_.CommitThen(alongside, true)) {
    case Replacement::Then::kDone:
      return kOk;
    case Replacement::Then::kCommitFailed:
      Abandon();
      return kErrWriteCheckTable;
    case Replacement::Then::kThenFailed:
      break;
  }
  return kErrCreateIni;
}

void TableWriter::Abandon() {
  table_.Abandon();
  pending_.clear();
}

int64_t TableReader::Take(uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (used_ == end_) {
      // The piece is obtained once; each refill only overwrites it.
      if (!piece_) piece_.reset(new uint8_t[kTablePiece]);
      size_t got = 0;
      const bool read = file_->Read(piece_.get(), kTablePiece, &got).ok();
      used_ = 0;
      end_ = read ? got : 0;
      if (!read) return -1;
      if (got == 0) break;
    }
    size_t take = std::min(n - done, end_ - used_);
    if (out != nullptr) std::memcpy(out + done, piece_.get() + used_, take);
    used_ += take;
    done += take;
  }
  return static_cast<int64_t>(done);
}

ErrorCode TableReader::Open() {
  Close();
  if (!platform_.OpenRead(path_, &file_, nullptr).ok()) return kErrOpenCheckTable;
  uint8_t head[kTableHeaderBytes];
  if (Take(head, sizeof head) != static_cast<int64_t>(sizeof head)) {
    Close();
    return kErrOpenCheckTable;
  }
  header_ = DecodeTableHeader(head);
  format_.blockSize = header_.blockSize;
  return kOk;
}

ErrorCode TableReader::CheckExtent() {
  const size_t length = format_.RecordLength();
  const auto count = static_cast<int16_t>(header_.count);
  if (count <= 0) return kErrGetCheckTableInfo;
  // Walk the records as the header announces them, then look for anything after the last.
  RecordImage image(length);
  for (int16_t i = 0; i < count; ++i) {
    if (Take(image.data(), length) != static_cast<int64_t>(length)) return kErrGetCheckTableInfo;
    const uint16_t blocks = DecodeFixed16(image.data() + kRecordBlockCountOffset);
    // The sums are only passed over here.
    if (Take(nullptr, blocks) != blocks) return kErrGetCheckTableInfo;
  }
  uint8_t after = 0;
  if (Take(&after, 1) != 0) return kErrGetCheckTableInfo;
  // Back to the first record; the piece is kept for the records.
  used_ = 0;
  end_ = 0;
  uint8_t head[kTableHeaderBytes];
  if (!file_->SeekStart().ok() || Take(head, sizeof head) != static_cast<int64_t>(sizeof head)) {
    return kErrGetCheckTableInfo;
  }
  return kOk;
}

ErrorCode TableReader::Next(Fingerprint* fingerprint) {
  fingerprint->Clear();
  const size_t length = format_.RecordLength();
  RecordImage image(length);
  // A table that ends inside a record was cut short: what is missing is unknown, not zero.
  if (Take(image.data(), length) != static_cast<int64_t>(length)) return kErrGetCheckTableInfo;
  const uint16_t blocks = DecodeRecordFixed(image.data(), format_, fingerprint);
  try {
    fingerprint->sums.resize(blocks);
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  if (Take(fingerprint->sums.data(), blocks) != blocks) {
    fingerprint->sums.clear();
    return kErrGetCheckTableInfo;
  }
  return kOk;
}

void TableReader::Close() {
  file_.reset();
  piece_.reset();
  used_ = 0;
  end_ = 0;
}

}  // namespace talven
