/*
 * Converts table headers and records between structs and little-endian bytes, purely in memory. A
 * record is encoded whole, but decoding takes two steps: DecodeRecordFixed returns the announced
 * block count, and the caller then reads that many sums.
 */
#include "checktable/table_format.h"

#include <cstring>

#include "platform/coding.h"

namespace talven {

void EncodeTableHeader(const TableHeader& header, uint8_t out[kTableHeaderBytes]) {
  EncodeFixed16(out + kHeaderCountOffset, header.count);
  EncodeFixed16(out + kHeaderBlockSizeOffset, static_cast<uint16_t>(header.blockSize));
}

TableHeader DecodeTableHeader(const uint8_t in[kTableHeaderBytes]) {
  return {DecodeFixed16(in + kHeaderCountOffset),
          static_cast<int16_t>(DecodeFixed16(in + kHeaderBlockSizeOffset))};
}

void EncodeRecord(const Fingerprint& fingerprint, const TableFormat& format, std::string* out) {
  const size_t length = format.RecordLength();
  const size_t start = out->size();
  out->resize(start + length + fingerprint.sums.size());
  // Taken only after the resize, which may move the string's storage; start skips what out already
  // held.
  auto* image = reinterpret_cast<uint8_t*>(out->data()) + start;
  EncodeFixed32(image + kRecordSizeOffset, static_cast<uint32_t>(fingerprint.size));
  EncodeFixed32(image + kRecordLastWriteLowOffset, static_cast<uint32_t>(fingerprint.lastWrite));
  EncodeFixed32(image + kRecordLastWriteHighOffset,
                static_cast<uint32_t>(fingerprint.lastWrite >> 32));
  EncodeFixed16(image + kRecordBlockCountOffset, fingerprint.BlockCount());
  // With nameWidth 40 the length is 54, so 54 - 14 = 40 name bytes are copied, with no NUL among
  // them if the name fills the field.
  std::memcpy(image + kRecordNameOffset, fingerprint.name.data(), length - kRecordNameOffset);
  if (!fingerprint.sums.empty()) {
    std::memcpy(image + length, fingerprint.sums.data(), fingerprint.sums.size());
  }
}

uint16_t DecodeRecordFixed(const uint8_t* image, const TableFormat& format,
                           Fingerprint* fingerprint) {
  const size_t length = format.RecordLength();
  fingerprint->size = static_cast<int32_t>(DecodeFixed32(image + kRecordSizeOffset));
  fingerprint->lastWrite =
      DecodeFixed32(image + kRecordLastWriteLowOffset) |
      (static_cast<FileTime>(DecodeFixed32(image + kRecordLastWriteHighOffset)) << 32);
  // A name filling its field carries no NUL; since nameWidth is at most 255, this fill leaves at
  // least the last byte zero to end it.
  fingerprint->name.fill('\0');
  std::memcpy(fingerprint->name.data(), image + kRecordNameOffset, length - kRecordNameOffset);
  return DecodeFixed16(image + kRecordBlockCountOffset);
}

}  // namespace talven
