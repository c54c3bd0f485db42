#include "checktable/check_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "checktable/check_record.h"
#include "platform/coding.h"
#include "platform/file_io.h"
#include "platform/platform.h"

namespace talven {
namespace {

// The table is written and read in pieces of about this many bytes.
constexpr size_t kTablePiece = 1 << 20;

// Writes what the writer holds; false when it cannot be written in full.
bool Flush(Platform& /*platform*/, CheckTableFile& table) {
  bool ok = WriteFully(*table.file, table.pending.data(), table.pending.size()).ok();
  table.pending.clear();
  return ok;
}

// The next n bytes of the table into out; returns how many there were (fewer only at the
// end of the table), or -1 when a read fails.
int64_t ReadTable(Platform& /*platform*/, CheckTableFile& table, uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (table.pendingUsed == table.pendingEnd) {
      // The piece is sized once; each refill only overwrites it.
      if (table.pending.size() != kTablePiece) table.pending.resize(kTablePiece);
      size_t got = 0;
      const bool read = table.file->Read(table.pending.data(), kTablePiece, &got).ok();
      table.pendingUsed = 0;
      table.pendingEnd = got;
      if (!read) return -1;
      if (got == 0) break;
    }
    size_t take = std::min(n - done, table.pendingEnd - table.pendingUsed);
    std::memcpy(out + done, table.pending.data() + table.pendingUsed, take);
    table.pendingUsed += take;
    done += take;
  }
  return static_cast<int64_t>(done);
}

// The fields of a whole record image of recordLength bytes.
void DecodeImage(const uint8_t* image, size_t recordLength, CheckRecord& record) {
  record.size = static_cast<int32_t>(DecodeFixed32(image + kRecordSizeOffset));
  record.lastWrite =
      DecodeFixed32(image + kRecordLastWriteLowOffset) |
      (static_cast<FileTime>(DecodeFixed32(image + kRecordLastWriteHighOffset)) << 32);
  record.blockCount = DecodeFixed16(image + kRecordBlockCountOffset);
  std::memcpy(record.storedName, image + kRecordNameOffset, recordLength - kRecordNameOffset);
}

// The widest record image: the fixed fields and a name field of kMaxNameWidth bytes.
constexpr size_t kMaxRecordImage = kRecordFixedBytes + kMaxNameWidth;

}  // namespace

void EncodeTableHeader(const CheckTableHeader& header, uint8_t out[kTableHeaderBytes]) {
  EncodeFixed16(out + kHeaderCountOffset, header.count);
  EncodeFixed16(out + kHeaderBlockSizeOffset, static_cast<uint16_t>(header.blockSize));
}

CheckTableHeader DecodeTableHeader(const uint8_t in[kTableHeaderBytes]) {
  return {DecodeFixed16(in + kHeaderCountOffset),
          static_cast<int16_t>(DecodeFixed16(in + kHeaderBlockSizeOffset))};
}

void EncodeRecordFixed(const CheckRecord& record, size_t recordLength, uint8_t* out) {
  EncodeFixed32(out + kRecordSizeOffset, static_cast<uint32_t>(record.size));
  EncodeFixed32(out + kRecordLastWriteLowOffset, static_cast<uint32_t>(record.lastWrite));
  EncodeFixed32(out + kRecordLastWriteHighOffset, static_cast<uint32_t>(record.lastWrite >> 32));
  EncodeFixed16(out + kRecordBlockCountOffset, record.blockCount);
  std::memcpy(out + kRecordNameOffset, record.storedName, recordLength - kRecordNameOffset);
}

void DecodeRecordFixed(const uint8_t* in, size_t available, size_t recordLength,
                       CheckRecord& record) {
  // A whole image, the usual case, is decoded where it lies.
  if (available >= recordLength) {
    DecodeImage(in, recordLength, record);
    return;
  }
  // A cut one is read as if into a cleared record: missing bytes read as zero.
  std::vector<uint8_t> image(recordLength, 0);
  std::memcpy(image.data(), in, available);
  DecodeImage(image.data(), recordLength, record);
}

ErrorCode CreateCheckTable(Platform& platform, const std::string& path,
                           const std::string& settingsPath, const TableFormat& format,
                           CheckTableFile& table) {
  table.path = path;
  table.format = format;
  // The settings file is never written, under any name it may have.
  if (SameFile(platform, path, settingsPath)) return kErrOpenCheckTable;
  if (!platform.CreateReplacement(path, &table.file, &table.tempPath).ok()) {
    return kErrOpenCheckTable;
  }
  table.header.blockSize = format.blockSize;
  uint8_t head[kTableHeaderBytes];
  EncodeTableHeader(table.header, head);
  if (!WriteFully(*table.file, head, sizeof head).ok()) {
    AbandonCheckTable(platform, table);
    return kErrOpenCheckTable;
  }
  return kOk;
}

ErrorCode WriteCheckRecord(Platform& platform, CheckTableFile& table, const CheckRecord& record) {
  const size_t length = table.format.RecordLength();
  const size_t start = table.pending.size();
  table.pending.resize(start + length + record.blockCount);
  auto* bytes = reinterpret_cast<uint8_t*>(table.pending.data()) + start;
  EncodeRecordFixed(record, length, bytes);
  if (record.sums != nullptr) std::memcpy(bytes + length, record.sums, record.blockCount);
  if (table.pending.size() >= kTablePiece && !Flush(platform, table)) {
    return kErrWriteCheckTable;
  }
  return kOk;
}

ErrorCode FinishCheckTable(Platform& platform, CheckTableFile& table) {
  uint8_t head[kTableHeaderBytes];
  EncodeTableHeader(table.header, head);
  // On disk before the rename, so that a crash after it finds the new table whole.
  bool written = Flush(platform, table) && table.file->SeekStart().ok() &&
                 WriteFully(*table.file, head, sizeof head).ok() && table.file->Sync().ok();
  // A close that fails may have lost what was written.
  bool closed = table.file->Close().ok();
  table.file.reset();
  if (!written || !closed || !platform.RenameFile(table.tempPath, table.path).ok()) {
    AbandonCheckTable(platform, table);
    return kErrWriteCheckTable;
  }
  table.tempPath.clear();
  return kOk;
}

void AbandonCheckTable(Platform& platform, CheckTableFile& table) {
  table.file.reset();
  if (!table.tempPath.empty()) platform.Unlink(table.tempPath);
  table.tempPath.clear();
  table.pending.clear();
}

ErrorCode OpenCheckTable(Platform& platform, const std::string& path, int32_t nameWidth,
                         CheckTableFile& table) {
  table.path = path;
  table.format.nameWidth = nameWidth;
  table.pending.clear();
  table.pendingUsed = 0;
  table.pendingEnd = 0;
  if (!platform.OpenRead(path, &table.file, nullptr).ok()) return kErrOpenCheckTable;
  uint8_t head[kTableHeaderBytes];
  if (ReadTable(platform, table, head, sizeof head) != static_cast<int64_t>(sizeof head)) {
    table.file.reset();
    return kErrOpenCheckTable;
  }
  table.header = DecodeTableHeader(head);
  table.format.blockSize = table.header.blockSize;
  return kOk;
}

ErrorCode CheckTableExtent(Platform& platform, CheckTableFile& table) {
  const size_t length = table.format.RecordLength();
  const auto count = static_cast<int16_t>(table.header.count);
  if (count <= 0) return kErrGetCheckTableInfo;
  // Walk the records as the header announces them, then look for anything after the last.
  std::vector<uint8_t> scratch(std::max<size_t>(length, 0xFFFF));
  for (int16_t i = 0; i < count; ++i) {
    if (ReadTable(platform, table, scratch.data(), length) != static_cast<int64_t>(length)) {
      return kErrGetCheckTableInfo;
    }
    const uint16_t blocks = DecodeFixed16(scratch.data() + kRecordBlockCountOffset);
    if (ReadTable(platform, table, scratch.data(), blocks) != blocks) return kErrGetCheckTableInfo;
  }
  if (ReadTable(platform, table, scratch.data(), 1) != 0) return kErrGetCheckTableInfo;
  // Back to the first record; the piece is kept for the records.
  table.pendingUsed = 0;
  table.pendingEnd = 0;
  uint8_t head[kTableHeaderBytes];
  if (!table.file->SeekStart().ok() ||
      ReadTable(platform, table, head, sizeof head) != static_cast<int64_t>(sizeof head)) {
    return kErrGetCheckTableInfo;
  }
  return kOk;
}

ErrorCode ReadCheckRecord(Platform& platform, CheckTableFile& table, CheckRecord& record) {
  record.Clear();
  const size_t length = table.format.RecordLength();
  // The image is read into a buffer on the stack; only a record length beyond what the
  // settings allow would need one from the heap.
  uint8_t stackImage[kMaxRecordImage];
  std::vector<uint8_t> heapImage;
  uint8_t* image = stackImage;
  if (length > sizeof stackImage) {
    heapImage.resize(length);
    image = heapImage.data();
  }
  // A table that ends inside a record was cut short: what is missing is unknown, not zero.
  if (ReadTable(platform, table, image, length) != static_cast<int64_t>(length)) {
    return kErrGetCheckTableInfo;
  }
  DecodeRecordFixed(image, length, length, record);
  if (!record.ObtainSums()) return kErrNoMemory;
  if (ReadTable(platform, table, record.sums, record.blockCount) != record.blockCount) {
    record.ReleaseSums();
    return kErrGetCheckTableInfo;
  }
  return kOk;
}

ErrorCode CloseCheckTable(Platform& /*platform*/, CheckTableFile& table) {
  table.file.reset();
  table.pending.clear();
  table.pendingUsed = 0;
  table.pendingEnd = 0;
  return kOk;
}

}  // namespace talven
