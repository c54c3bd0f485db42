// The platform's readers of files ahead against its own OpenRead: for every kind of path a
// list may name, the same status, the same facts and the same bytes, whichever order the
// files come back in; and no descriptor left open by a reader given up with files in flight.
// Both readers: the platform's own (on Linux the kernel's queue where this build and kernel
// have it) and the pool of I/O threads that stands in where there is none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/platform.h"
#include "platform/read_ahead.h"
#include "test_support.h"

namespace talven::testing {
namespace {

namespace fs = std::filesystem;

std::string Bytes(size_t n, int seed) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(seed + 7 * i + (i >> 9));
  return bytes;
}

// Everything of a file that a run takes from its open: the bytes in pieces of an odd size,
// every other piece taken where it is held in memory (read ahead) and the others read, so
// that both ways and their turns keep the file's position; then the first bytes again from
// its start.
struct Opened {
  FailureCode failure;
  int64_t length = -1;
  FileTime lastWrite = 0;
  bool timeKnown = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t mode = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
  bool plainRegular = false;
  std::string bytes;
  std::string again;
};

Opened Take(const Status& status, std::unique_ptr<File> file, const FileFacts& facts) {
  Opened o;
  o.failure = status.failure();
  if (!status.ok()) {
    EXPECT_EQ(file, nullptr);
    return o;
  }
  o.length = facts.length;
  o.lastWrite = facts.lastWrite;
  o.timeKnown = facts.timeKnown;
  o.device = facts.device;
  o.inode = facts.inode;
  o.mode = facts.mode;
  o.owner = facts.owner;
  o.group = facts.group;
  o.plainRegular = facts.plainRegular;
  char piece[1000];
  for (bool take = true;; take = !take) {
    const uint8_t* held = nullptr;
    if (take && file->TakeHeld(sizeof piece, &held)) {
      EXPECT_NE(held, nullptr);
      o.bytes.append(reinterpret_cast<const char*>(held), sizeof piece);
      continue;
    }
    EXPECT_EQ(held, nullptr);
    size_t got = 0;
    EXPECT_TRUE(file->Read(piece, sizeof piece, &got).ok());
    if (got == 0) break;
    o.bytes.append(piece, got);
  }
  EXPECT_TRUE(file->SeekStart().ok());
  o.again.resize(std::min<size_t>(o.bytes.size(), 300));
  size_t got = 0;
  EXPECT_TRUE(ReadFully(*file, o.again.data(), o.again.size(), &got).ok());
  o.again.resize(got);
  return o;
}

void ExpectSame(const Opened& ahead, const Opened& open) {
  EXPECT_EQ(ahead.failure.kind, open.failure.kind);
  EXPECT_EQ(ahead.failure.code, open.failure.code);
  EXPECT_EQ(ahead.length, open.length);
  EXPECT_EQ(ahead.lastWrite, open.lastWrite);
  EXPECT_EQ(ahead.timeKnown, open.timeKnown);
  EXPECT_EQ(ahead.device, open.device);
  EXPECT_EQ(ahead.inode, open.inode);
  EXPECT_EQ(ahead.mode, open.mode);
  EXPECT_EQ(ahead.owner, open.owner);
  EXPECT_EQ(ahead.group, open.group);
  EXPECT_EQ(ahead.plainRegular, open.plainRegular);
  EXPECT_TRUE(ahead.bytes == open.bytes) << ahead.bytes.size() << " bytes, not " << open.bytes.size();
  EXPECT_TRUE(ahead.again == open.again);
}

class ReadAheadTest : public ::testing::Test {
 protected:
  struct Reader {
    const char* what;
    std::function<std::unique_ptr<ReadAhead>(int depth)> start;
  };
  std::vector<Reader> Readers() {
    return {{"the platform's", [this](int depth) { return platform->StartReadAhead(depth); }},
            {"two I/O threads, the owner opening quick files",
             [this](int depth) { return StartThreadedReadAhead(*platform, depth, 2); }},
            {"two I/O threads, every file handed to them", [this](int depth) {
               return StartThreadedReadAhead(*platform, depth, 2, std::chrono::microseconds(0));
             }}};
  }

  TempDir dir;
  std::unique_ptr<Platform> platform = CreateNativePlatform();
};

TEST_F(ReadAheadTest, EachFileIsWhatOpenReadGives) {
  // Sizes around the bytes read ahead (256 KiB) and the page; the special paths never opened.
  const std::vector<std::pair<std::string, size_t>> files = {
      {"empty", 0},       {"one", 1},          {"page", 4096},         {"ahead", 256 << 10},
      {"past", (256 << 10) + 1}, {"large", (1 << 20) + 3}, {"odd", 12345},
  };
  std::vector<std::string> paths;
  int seed = 0;
  for (const auto& [name, size] : files) {
    WriteFile(dir / name, Bytes(size, ++seed));
    paths.push_back(dir / name);
  }
  fs::create_directory(dir / "folder");
  paths.push_back(dir / "folder");
  paths.push_back(dir / "missing");
  paths.push_back(dir / "missing" + PathSeparator() + "below");
  if (MakeLink(dir / "odd", dir / "link")) paths.push_back(dir / "link");
  if (MakeLink(dir / "folder", dir / "link-to-folder")) paths.push_back(dir / "link-to-folder");
  if (MakeLink(dir / "nowhere", dir / "dangling")) paths.push_back(dir / "dangling");
  // A FIFO would block an open that was made: the reader must not make one.
  if (MakeFifo(dir / "fifo")) paths.push_back(dir / "fifo");

  for (const Reader& kind : Readers()) for (int depth : {1, 3, 64}) {
    SCOPED_TRACE(kind.what);
    SCOPED_TRACE(depth);
    std::unique_ptr<ReadAhead> reader = kind.start(depth);
    ASSERT_NE(reader, nullptr);
    const int before = OpenDescriptorCount();
    std::map<uint64_t, Opened> ahead;
    size_t next = 0;
    while (next < paths.size() || reader->Busy()) {
      while (next < paths.size() && reader->HasRoom()) {
        reader->Start(next, paths[next].c_str());
        ++next;
      }
      uint64_t tag = 0;
      Status status;
      std::unique_ptr<File> file;
      FileFacts facts;
      ASSERT_TRUE(reader->Finish(&tag, &status, &file, &facts));
      ASSERT_LT(tag, paths.size());
      ASSERT_EQ(ahead.count(tag), 0u) << "given back twice: " << paths[tag];
      ahead[tag] = Take(status, std::move(file), facts);
    }
    uint64_t tag = 0;
    Status status;
    std::unique_ptr<File> file;
    FileFacts facts;
    EXPECT_FALSE(reader->Finish(&tag, &status, &file, &facts)) << "nothing is in flight";
    ASSERT_EQ(ahead.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE(paths[i]);
      std::unique_ptr<File> opened;
      FileFacts openFacts;
      Status openStatus = platform->OpenRead(paths[i], &opened, &openFacts);
      ExpectSame(ahead[i], Take(openStatus, std::move(opened), openFacts));
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
  }
}

TEST_F(ReadAheadTest, AReaderGivenUpClosesWhatItOpened) {
  std::vector<std::string> paths;
  for (int i = 0; i < 20; ++i) {
    paths.push_back(dir / ("f" + std::to_string(i)));
    WriteFile(paths.back(), Bytes(static_cast<size_t>(1000 * i + 1), i));
  }
  const int before = OpenDescriptorCount();
  // Given up with every file in flight, with some taken and the rest in flight, and with
  // a file taken and still open: only the file taken stays open, until it goes.
  for (const Reader& kind : Readers()) for (size_t taken : {size_t{0}, size_t{5}}) {
    SCOPED_TRACE(kind.what);
    SCOPED_TRACE(taken);
    std::unique_ptr<ReadAhead> reader = kind.start(16);
    ASSERT_NE(reader, nullptr);
    for (size_t i = 0; i < 16; ++i) reader->Start(i, paths[i].c_str());
    std::unique_ptr<File> kept;
    for (size_t i = 0; i < taken; ++i) {
      uint64_t tag = 0;
      Status status;
      FileFacts facts;
      ASSERT_TRUE(reader->Finish(&tag, &status, &kept, &facts));
      ASSERT_TRUE(status.ok());
    }
    reader.reset();
    EXPECT_EQ(OpenDescriptorCount(), before + (kept ? 1 : 0));
    if (kept) {
      // The file outlives its reader.
      char byte = 0;
      size_t got = 0;
      EXPECT_TRUE(kept->Read(&byte, 1, &got).ok());
      EXPECT_EQ(got, 1u);
    }
    kept.reset();
    EXPECT_EQ(OpenDescriptorCount(), before);
  }
}

}  // namespace
}  // namespace talven::testing
