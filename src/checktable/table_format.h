// The check table: a little-endian file holding one fingerprint per listed file.
//
//   offset 0: count      (16 bits) number of records that follow
//   offset 2: blockSize  (16 bits) bytes per summed block, for every record
//   then count records back to back, each RecordLength + blockCount bytes:
//     +0   size        int32   file length in bytes
//     +4   lastWrite   uint64  FILETIME (low half first): local time when LocalFileTime
//                              was 1 at making, else UTC
//     +12  blockCount  uint16  number of sums after the name
//     +14  storedName  NameWidth bytes: the entry name; a shorter one is followed by its NUL
//                      and the rest of the 256-byte name buffer as it stood in memory
//     +14+NameWidth    blockCount sums, one byte per block, in file order
//
// There is no magic number, no version and no checksum, and NameWidth is not recorded: a
// table is read back with the FilenameLength it was written with.
//
// This header and table_format.cpp are the one place that knows these bytes: they encode
// and decode headers and records over memory. TableWriter and TableReader (check_table.h)
// move them to and from the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace talven {

// The header.
constexpr size_t kTableHeaderBytes = 4;
constexpr size_t kHeaderCountOffset = 0;
constexpr size_t kHeaderBlockSizeOffset = 2;

// A record's stored fields, from the record's first byte.
constexpr size_t kRecordSizeOffset = 0;
constexpr size_t kRecordLastWriteLowOffset = 4;
constexpr size_t kRecordLastWriteHighOffset = 8;
constexpr size_t kRecordBlockCountOffset = 12;
constexpr size_t kRecordNameOffset = 14;
// The bytes before the name: size, last-write time and block count. A record's fixed part
// (RecordLength) is these and the name field of NameWidth bytes.
constexpr int kRecordFixedBytes = 14;

// The widths a name field may have. The widest is also the longest name a record stores.
constexpr int32_t kMinNameWidth = 22;
constexpr int32_t kMaxNameWidth = 255;
// The buffer a stored name lives in: the longest name and its NUL. Its bytes after the NUL
// are part of what a table stores.
using NameBuffer = std::array<char, kMaxNameWidth + 1>;

// The shape of one table's records: the name field's width and the bytes per summed block.
// The table does not record the width; the block size is the header's.
struct TableFormat {
  int32_t nameWidth = 40;    // kMinNameWidth..kMaxNameWidth
  int16_t blockSize = 1024;  // as the header holds it: a Band of 32768 or more reads negative
  // The fixed part of a record: the fields before the name and the name field.
  size_t RecordLength() const { return static_cast<size_t>(nameWidth) + kRecordFixedBytes; }
  bool operator==(const TableFormat&) const = default;
};

// The format a settings file asks for: FilenameLength held to kMinNameWidth..kMaxNameWidth,
// and Band's low 16 bits as the header stores them.
inline TableFormat TableFormatFor(int32_t filenameLength, int32_t band) {
  TableFormat format;
  format.nameWidth = filenameLength < kMinNameWidth   ? kMinNameWidth
                     : filenameLength > kMaxNameWidth ? kMaxNameWidth
                                                      : filenameLength;
  format.blockSize = static_cast<int16_t>(static_cast<uint16_t>(band));
  return format;
}


struct TableHeader {
  uint16_t count = 0;     // records that follow
  int16_t blockSize = 0;  // bytes per summed block, as the header holds them
};

// One file's fingerprint as a table stores it.
struct Fingerprint {
  int32_t size = 0;        // the file's length
  FileTime lastWrite = 0;  // local time or UTC, as the making run took it
  // The stored name and its NUL. A table stores the first nameWidth bytes of this buffer as
  // they stand, the bytes after the NUL included.
  NameBuffer name{};
  // One 8-bit sum per block, in file order; as many as the record's block count.
  std::vector<uint8_t> sums;

  const char* Name() const { return name.data(); }
  // As a fresh one, but the sums keep their room: a run reuses its records from file to
  // file without obtaining and giving back a sums area for each.
  void Clear() {
    size = 0;
    lastWrite = 0;
    name.fill('\0');
    sums.clear();
  }
  // The block count a record of it carries.
  uint16_t BlockCount() const { return static_cast<uint16_t>(sums.size()); }
};

void EncodeTableHeader(const TableHeader& header, uint8_t out[kTableHeaderBytes]);
TableHeader DecodeTableHeader(const uint8_t in[kTableHeaderBytes]);

// Appends a record's image: its fixed part of format.RecordLength() bytes, then its sums.
// REQUIRES: at most 65535 sums.
void EncodeRecord(const Fingerprint& fingerprint, const TableFormat& format, std::string* out);

// Reads the fixed part of a record image (format.RecordLength() bytes) into *fingerprint,
// the name buffer's bytes beyond the name field cleared; returns the block count it
// announces (the sums that follow are the caller's to read).
uint16_t DecodeRecordFixed(const uint8_t* image, const TableFormat& format,
                           Fingerprint* fingerprint);

}  // namespace talven
