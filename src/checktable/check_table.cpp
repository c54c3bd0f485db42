#include "checktable/check_table.h"

#include <cstring>
#include <vector>

#include "app/session.h"
#include "platform/file_io.h"
#include "settings/entry_list.h"

namespace talven {
namespace {

void Put16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t Get16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | (in[1] << 8)); }

uint32_t Get32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
         (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

}  // namespace

void EncodeTableHeader(const CheckTableHeader& header, uint8_t out[kTableHeaderBytes]) {
  Put16(out, header.count);
  Put16(out + 2, static_cast<uint16_t>(header.blockSize));
}

CheckTableHeader DecodeTableHeader(const uint8_t in[kTableHeaderBytes]) {
  return {Get16(in), static_cast<int16_t>(Get16(in + 2))};
}

void EncodeRecordFixed(const CheckRecord& record, size_t recordLength, uint8_t* out) {
  Put32(out, static_cast<uint32_t>(record.size));
  Put32(out + 4, static_cast<uint32_t>(record.lastWrite));
  Put32(out + 8, static_cast<uint32_t>(record.lastWrite >> 32));
  Put16(out + 12, record.blockCount);
  std::memcpy(out + 14, record.storedName, recordLength - 14);
}

void DecodeRecordFixed(const uint8_t* in, size_t available, size_t recordLength,
                       CheckRecord& record) {
  // The image is read as if into a cleared record: missing bytes read as zero.
  std::vector<uint8_t> image(recordLength, 0);
  std::memcpy(image.data(), in, available < recordLength ? available : recordLength);
  record.size = static_cast<int32_t>(Get32(image.data()));
  record.lastWrite = Get32(image.data() + 4) | (static_cast<FileTime>(Get32(image.data() + 8)) << 32);
  record.blockCount = Get16(image.data() + 12);
  std::memcpy(record.storedName, image.data() + 14, recordLength - 14);
}

ErrorCode CreateCheckTable(Session& session, CheckTableFile& table) {
  Platform& platform = session.platform;
  const std::string& path = session.settings.TablePath;
  platform.Unlink(path);
  platform.CreateEmpty(path);
  table.fd = platform.OpenWrite(path);
  if (table.fd < 0) return kErrOpenCheckTable;
  table.header.blockSize =
      static_cast<int16_t>(static_cast<uint16_t>(ReadSettingInt(session, "CheckSum", "Band", 1024)));
  uint8_t head[kTableHeaderBytes];
  EncodeTableHeader(table.header, head);
  if (!WriteFully(platform, table.fd, head, sizeof head)) {
    platform.Close(table.fd);
    table.fd = -1;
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
  if (platform.SeekStart(table.fd)) {
    uint8_t head[kTableHeaderBytes];
    EncodeTableHeader(table.header, head);
    WriteFully(platform, table.fd, head, sizeof head);
  }
  platform.Close(table.fd);
  table.fd = -1;
  return kOk;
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
  int64_t got = ReadFully(platform, table.fd, image.data(), length);
  if (got < 0) return kErrGetCheckTableInfo;
  DecodeRecordFixed(image.data(), static_cast<size_t>(got), length, record);
  if (!record.ObtainSums()) return kErrNoMemory;
  if (ReadFully(platform, table.fd, record.sums, record.blockCount) < 0) {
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
