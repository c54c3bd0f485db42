// Reading and writing the check table; its byte layout is in table_layout.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "checktable/table_layout.h"
#include "platform/file_system.h"
#include "resources/error_code.h"

namespace talven {

class Platform;
struct CheckRecord;

struct CheckTableHeader {
  uint16_t count = 0;
  int16_t blockSize = 0;
};

// The most records a table carries: its count is read back as a signed 16-bit number.
constexpr int32_t kMaxRecords = 32767;

// An open table: its file and a copy of its header. A table being written lives
// under a name of its own (tempPath) until it is finished and renamed into place.
struct CheckTableFile {
  std::unique_ptr<File> file;
  std::string path;    // where the table is, or is to take its place
  TableFormat format;  // the records' shape (the reader's blockSize is the header's)
  CheckTableHeader header;
  std::string tempPath;
  // The writer's records not yet written, and the reader's piece: the table moves in large
  // pieces, not a few bytes per call. The reader's bytes read are [0, pendingEnd) of the
  // piece, those not yet used [pendingUsed, pendingEnd).
  std::string pending;
  size_t pendingUsed = 0;
  size_t pendingEnd = 0;
  void Clear() { *this = CheckTableFile(); }
};

// Byte images, over memory buffers.
void EncodeTableHeader(const CheckTableHeader& header, uint8_t out[kTableHeaderBytes]);
CheckTableHeader DecodeTableHeader(const uint8_t in[kTableHeaderBytes]);
// Writes the first recordLength bytes of the record's stored fields (size, lastWrite,
// blockCount, storedName) into out. REQUIRES: 36 <= recordLength <= 269.
void EncodeRecordFixed(const CheckRecord& record, size_t recordLength, uint8_t* out);
// Reads the stored fields from the first `available` bytes of a recordLength-byte image;
// fields beyond them stay as they are (zero on a cleared record).
void DecodeRecordFixed(const uint8_t* in, size_t available, size_t recordLength,
                       CheckRecord& record);

// The writer. The table is written under a name of its own beside path and takes path's
// place only when finished, so a run that stops or is killed leaves the old table (or none),
// never one that looks finished.
// CreateCheckTable: kOk, or kErrOpenCheckTable when path names the settings file, or
// something that is not a regular file this process may write, or the new file or its
// header cannot be written. WriteCheckRecord: kOk or kErrWriteCheckTable (the caller adds 1
// to header.count afterwards). FinishCheckTable rewrites the header, closes and renames the
// table into place: kOk, or kErrWriteCheckTable when any of that fails (the unfinished table
// is then removed). AbandonCheckTable closes and removes a table that will not be finished.
ErrorCode CreateCheckTable(Platform& platform, const std::string& path,
                           const std::string& settingsPath, const TableFormat& format,
                           CheckTableFile& table);
ErrorCode WriteCheckRecord(Platform& platform, CheckTableFile& table, const CheckRecord& record);
ErrorCode FinishCheckTable(Platform& platform, CheckTableFile& table);
void AbandonCheckTable(Platform& platform, CheckTableFile& table);

// The reader, for a table written with names nameWidth bytes wide. OpenCheckTable: kOk or
// kErrOpenCheckTable. ReadCheckRecord: kOk, kErrNoMemory or kErrGetCheckTableInfo; on
// success the record owns its checksum area (fullPath is left for the caller). A record or sums that the table ends before are unreadable
// (kErrGetCheckTableInfo), never zeros. CloseCheckTable: always kOk.
ErrorCode OpenCheckTable(Platform& platform, const std::string& path, int32_t nameWidth,
                         CheckTableFile& table);
// CheckTableExtent, right after OpenCheckTable: kOk when the table holds at least one record
// and is exactly its header and the records its count announces, each of RecordLength() bytes
// and its sums, with nothing after them; then the next read is the first record again.
// Otherwise kErrGetCheckTableInfo: a table of no record, or with bytes beyond its records (a
// count lowered, a table zero-filled), would pass files it never measured.
ErrorCode CheckTableExtent(Platform& platform, CheckTableFile& table);
ErrorCode ReadCheckRecord(Platform& platform, CheckTableFile& table, CheckRecord& record);
ErrorCode CloseCheckTable(Platform& platform, CheckTableFile& table);

}  // namespace talven
