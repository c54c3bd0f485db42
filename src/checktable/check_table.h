// Writing and reading the check table; its bytes are table_format.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "checktable/table_format.h"
#include "platform/file_io.h"
#include "platform/file_system.h"
#include "resources/error_code.h"

namespace talven {

class Platform;

// The most records a table carries: its count is read back as a signed 16-bit number.
constexpr int32_t kMaxRecords = 32767;

// Writes a new table. The table is written under a name of its own beside its path and
// takes the path's place only when finished, so a run that stops or is killed leaves the old
// table (or none), never one that looks finished. A writer not finished removes what it
// wrote when it goes.
class TableWriter {
 public:
  TableWriter(Platform& platform, std::string path, const TableFormat& format)
      : platform_(platform), path_(std::move(path)), format_(format) {}
  ~TableWriter() { Abandon(); }
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;

  // kOk, or kErrOpenCheckTable when the path names the settings file (settingsPath), or
  // something that is not a regular file this process may write, or the new file or its
  // header cannot be written.
  ErrorCode Create(const std::string& settingsPath);
  // One more record: kOk or kErrWriteCheckTable.
  ErrorCode Add(const Fingerprint& fingerprint);
  // Rewrites the header with the count, makes the table durable, closes it and renames it
  // into place: kOk, or kErrWriteCheckTable when any of that fails (the unfinished table is
  // then removed). alongside, where given, then puts a file that belongs with the table in
  // place (the settings copy); when it fails the table before this one is put back (or the
  // new one removed where there was none) and the result is kErrCreateIni.
  ErrorCode Finish(const std::function<bool()>& alongside = {});
  // Closes and removes a table that will not be finished.
  void Abandon();

  uint16_t count() const { return header_.count; }

 private:
  bool Flush();

  Platform& platform_;
  const std::string path_;
  const TableFormat format_;
  TableHeader header_;
  Replacement table_;  // the new table, until it is in place
  // The records not yet written: the table moves in large pieces, not a few bytes a call.
  std::string pending_;
};

// Reads a table written with names nameWidth bytes wide, record by record. Closes the table
// when it goes.
class TableReader {
 public:
  TableReader(Platform& platform, std::string path, int32_t nameWidth)
      : platform_(platform), path_(std::move(path)) {
    format_.nameWidth = nameWidth;
  }
  ~TableReader() { Close(); }
  TableReader(const TableReader&) = delete;
  TableReader& operator=(const TableReader&) = delete;

  // kOk, or kErrOpenCheckTable when the table cannot be opened or is shorter than a header.
  ErrorCode Open();
  // Right after Open: kOk when the table holds at least one record and is exactly its
  // header and the records its count announces, each of RecordLength() bytes and its sums,
  // with nothing after them; then the next record read is the first. Otherwise
  // kErrGetCheckTableInfo: a table of no record, or with bytes beyond its records (a count
  // lowered, a table zero-filled), would pass files it never measured.
  ErrorCode CheckExtent();
  // The next record: kOk, kErrNoMemory or kErrGetCheckTableInfo. A record or sums that the
  // table ends before are unreadable, never zeros.
  ErrorCode Next(Fingerprint* fingerprint);
  void Close();

  const TableHeader& header() const { return header_; }
  // The records' shape: the name width given, the block size of the header.
  const TableFormat& format() const { return format_; }
  bool open() const { return file_ != nullptr; }

 private:
  // The next n bytes into out; how many there were (fewer only at the end), or -1 when a
  // read fails.
  int64_t Take(uint8_t* out, size_t n);

  Platform& platform_;
  const std::string path_;
  TableFormat format_;
  TableHeader header_;
  std::unique_ptr<File> file_;
  // The piece read: bytes read are [0, end_), those not yet taken [used_, end_). Its bytes
  // are not cleared first: only those a read delivers are taken, and a short table's pages
  // beyond them are never touched.
  std::unique_ptr<uint8_t[]> piece_;
  size_t used_ = 0;
  size_t end_ = 0;
};

}  // namespace talven
