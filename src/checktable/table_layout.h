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
#pragma once

#include <cstddef>
#include <cstdint>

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

// The widths a name field may have.
constexpr int32_t kMinNameWidth = 22;
constexpr int32_t kMaxNameWidth = 255;

// The shape of one table's records: the name field's width and the bytes per summed block.
// Neither is recorded in the name field's case; the block size is the header's.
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

}  // namespace talven
