#include "checktable/check_table.h"

#include <cstring>
#include <vector>

#include "app/session.h"
#include "platform/coding.h"
#include "platform/file_io.h"
#include "settings/entry_list.h"

namespace talven {
void EncodeTableHeader(const CheckTableHeader& header, uint8_t out[kTableHeaderBytes]) {
  EncodeFixed16(out, header.count);
  EncodeFixed16(out + 2, static_cast<uint16_t>(header.blockSize));
}

CheckTableHeader DecodeTableHeader(const uint8_t in[kTableHeaderBytes]) {
  return {DecodeFixed16(in), static_cast<int16_t>(DecodeFixed16(in + 2))};
}

void EncodeRecordFixed(const CheckRecord& record, size_t recordLength, uint8_t* out) {
  EncodeFixed32(out, static_cast<uint32_t>(record.size));
  EncodeFixed32(out + 4, static_cast<uint32_t>(record.lastWrite));
  EncodeFixed32(out + 8, static_cast<uint32_t>(record.lastWrite >> 32));
  EncodeFixed16(out + 12, record.blockCount);
  std::memcpy(out + 14, record.storedName, recordLength - 14);
}

void DecodeRecordFixed(const uint8_t* in, size_t available, size_t recordLength,
                       CheckRecord& record) {
  // The image is read as if into a cleared record: missing bytes read as zero.
  std::vector<uint8_t> image(recordLength, 0);
  std::memcpy(image.data(), in, available < recordLength ? available : recordLength);
  record.size = static_cast<int32_t>(DecodeFixed32(image.data()));
  record.lastWrite = DecodeFixed32(image.data() + 4) | (static_cast<FileTime>(DecodeFixed32(image.data() + 8)) << 32);
  record.blockCount = DecodeFixed16(image.data() + 12);
  std::memcpy(record.storedName, image.data() + 14, recordLength - 14);
}

ErrorCode CreateCheckTable(Session& session, CheckTableFile& table) {
  Platform& platform = session.platform;
  const std::string& path = session.settings.TablePath;
  // The settings file is never written, under any name it may have.
  if (SameFile(platform, path, session.settings.SettingsPath)) return kErrOpenCheckTable;
  table.fd = platform.CreateReplacement(path, &table.tempPath);
  if (table.fd < 0) return kErrOpenCheckTable;
  table.header.blockSize =
      static_cast<int16_t>(static_cast<uint16_t>(ReadSettingInt(session, "CheckSum", "Band", 1024)));
  uint8_t head[kTableHeaderBytes];
  EncodeTableHeader(table.header, head);
  if (!WriteFully(platform, table.fd, head, sizeof head)) {
    AbandonCheckTable(session, table);
    return kErrOpenCheckTable;
  }
  return kOk;
}

ErrorCode WriteCheckRecord(Session& session, CheckTableFile& table, const CheckRecord& record) {
  const auto length = static_cast<size_t>(session.settings.RecordLength);
  std::vector<uint8_t> bytes(length + record.blockCount);
  EncodeRecordFixed(record, length, bytes.data());
  if (record.sums != nullptr) std::memcpy(bytes.data() + length, record.sums, record.blockCount);
  return WriteFully(session.platform, table.fd, bytes.data(), bytes.size()) ? kOk
                                                                           : kErrWriteCheckTable;
}

ErrorCode FinishCheckTable(Session& session, CheckTableFile& table) {
  Platform& platform = session.platform;
  uint8_t head[kTableHeaderBytes];
  EncodeTableHeader(table.header, head);
  bool written = platform.SeekStart(table.fd) && WriteFully(platform, table.fd, head, sizeof head);
  // A close that fails may have lost what was written.
  bool closed = platform.Close(table.fd) == 0;
  table.fd = -1;
  if (!written || !closed || !platform.RenameFile(table.tempPath, session.settings.TablePath)) {
    AbandonCheckTable(session, table);
    return kErrWriteCheckTable;
  }
  table.tempPath.clear();
  return kOk;
}

void AbandonCheckTable(Session& session, CheckTableFile& table) {
  if (table.fd >= 0) session.platform.Close(table.fd);
  table.fd = -1;
  if (!table.tempPath.empty()) session.platform.Unlink(table.tempPath);
  table.tempPath.clear();
}

ErrorCode OpenCheckTable(Session& session, CheckTableFile& table) {
  Platform& platform = session.platform;
  table.fd = platform.OpenRead(session.settings.TablePath);
  if (table.fd < 0) return kErrOpenCheckTable;
  uint8_t head[kTableHeaderBytes];
  if (ReadFully(platform, table.fd, head, sizeof head) != static_cast<int64_t>(sizeof head)) {
    platform.Close(table.fd);
    table.fd = -1;
    return kErrOpenCheckTable;
  }
  table.header = DecodeTableHeader(head);
  return kOk;
}

ErrorCode ReadCheckRecord(Session& session, CheckTableFile& table, CheckRecord& record) {
  Platform& platform = session.platform;
  record.Clear();
  const auto length = static_cast<size_t>(session.settings.RecordLength);
  std::vector<uint8_t> image(length);
  // A table that ends inside a record was cut short: what is missing is unknown, not zero.
  if (ReadFully(platform, table.fd, image.data(), length) != static_cast<int64_t>(length)) {
    return kErrGetCheckTableInfo;
  }
  DecodeRecordFixed(image.data(), length, length, record);
  if (!record.ObtainSums()) return kErrNoMemory;
  if (ReadFully(platform, table.fd, record.sums, record.blockCount) != record.blockCount) {
    record.ReleaseSums();
    return kErrGetCheckTableInfo;
  }
  ResolveEntryPath(session, record.storedName, record.fullPath);
  return kOk;
}

ErrorCode CloseCheckTable(Session& session, CheckTableFile& table) {
  session.platform.Close(table.fd);
  table.fd = -1;
  return kOk;
}

}  // namespace talven
