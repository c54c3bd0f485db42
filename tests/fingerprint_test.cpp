// The fingerprint of one file: size, last-write time and the block sums.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "checktable/block_sum_forms.h"
#include "checktable/measurement.h"
#include "fault_platform.h"
#include "fingerprint_fixture.h"
#include "test_support.h"

namespace talven::testing {
namespace {

// A file of `size` bytes, zeros but for the bytes written at `marks`, that occupies no disk
// beyond those where the file system keeps sparse files.
void MakeSparse(const std::string& path, int64_t size,
                const std::vector<std::pair<int64_t, uint8_t>>& marks = {}) {
  WriteFile(path, "");
  ASSERT_TRUE(SetFileSize(path, size)) << path;
  std::fstream file(NativePath(path), std::ios::in | std::ios::out | std::ios::binary);
  for (auto [offset, byte] : marks) {
    file.seekp(offset);
    file.put(static_cast<char>(byte));
  }
  file.close();
  ASSERT_FALSE(file.fail()) << path;
}

// The sums as reading block by block gives them, straight from the definition.
std::vector<uint8_t> ReferenceSums(const std::string& bytes, int16_t blockSize) {
  auto count = static_cast<size_t>(BlockCountOf(static_cast<int64_t>(bytes.size()), blockSize));
  std::vector<uint8_t> sums(count, 0);
  for (size_t i = 0; i < count; ++i) {
    uint8_t sum = 0;
    for (size_t k = static_cast<size_t>(i) * blockSize;
         k < bytes.size() && k < static_cast<size_t>(i + 1) * blockSize; ++k) {
      sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(bytes[k]));
    }
    sums[i] = sum;
  }
  return sums;
}

std::vector<uint8_t> SumsOf(const Measurement& record) {
  return record.fingerprint.sums;
}

// The sum of n bytes as one block.
uint8_t OneBlockSum(const uint8_t* bytes, size_t n) {
  uint8_t sum = 0xA5;  // BlockSums writes no sum for no bytes
  BlockSums(bytes, n, n == 0 ? 1 : n, &sum);
  return n == 0 ? 0 : sum;
}

TEST(BlockSumTest, WrapsModulo256) {
  const uint8_t pair[] = {0xFF, 0x02};
  EXPECT_EQ(OneBlockSum(pair, 2), 0x01);
  EXPECT_EQ(OneBlockSum(pair, 1), 0xFF);
  EXPECT_EQ(OneBlockSum(pair, 0), 0x00);
  std::vector<uint8_t> ones(256, 1);
  EXPECT_EQ(OneBlockSum(ones.data(), 256), 0);
  EXPECT_EQ(OneBlockSum(ones.data(), 255), 255);
  std::vector<uint8_t> full(65535, 0xFF);
  EXPECT_EQ(OneBlockSum(full.data(), 65535), 1);
  std::vector<uint8_t> ramp(1000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 7 + 3);
  unsigned expected = 0;
  for (uint8_t b : ramp) expected += b;
  EXPECT_EQ(OneBlockSum(ramp.data(), 1000), expected % 256);
}

TEST(BlockSumTest, NoBytesWriteNoSum) {
  uint8_t sum = 0x5A;
  BlockSums(nullptr, 0, 1024, &sum);
  EXPECT_EQ(sum, 0x5A);
}

// Every form this build holds and this processor runs (the plain loop, SSE2, AVX2) against
// the definition, over random bytes at every start alignment 0..63 and every length from 0 to
// Band + 1 (one block, a whole block, a block and one byte), at Band 1, 7, 1024 and 32767.
// The sums must end where they should (the byte after them is kept), and at alignment 0 each
// length is also summed from the end of an allocation of its exact size, so that a form that
// reads beyond its bytes fails under AddressSanitizer.
// At Band 32767 the full sweep (32,769 lengths of up to 32 KiB, 64 alignments, each form)
// would take minutes under the sanitizers, so the lengths are sampled where the forms change
// course: 0 to 300 (every tail of every vector width, the first unrolled steps), every length
// within 3 of a multiple of 16 up to 1024 and of a multiple of 4096 up to Band, the last 130
// lengths up to Band + 1 (every tail modulo the 128-byte step of the widest form, and the
// second block of one byte), and 100 random lengths.
TEST(BlockSumTest, EveryFormGivesTheSumsOfTheDefinition) {
  const std::vector<block_sum_forms::NamedForm> forms = block_sum_forms::Usable();
  ASSERT_FALSE(forms.empty());
  std::string names;
  for (const auto& form : forms) names += std::string(" ") + form.name;
  RecordProperty("forms", names);
  std::printf("block sum forms on this processor:%s\n", names.c_str());

  std::mt19937 random(20260604);
  for (size_t band : {size_t{1}, size_t{7}, size_t{1024}, size_t{32767}}) {
    std::vector<size_t> lengths;
    if (band <= 1024) {
      for (size_t n = 0; n <= band + 1; ++n) lengths.push_back(n);
    } else {
      for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
      for (size_t m = 16; m <= 1024; m += 16) {
        for (size_t n = m - 3; n <= m + 3; ++n) lengths.push_back(n);
      }
      for (size_t m = 4096; m <= band; m += 4096) {
        for (size_t n = m - 3; n <= m + 3; ++n) lengths.push_back(n);
      }
      for (size_t n = band - 130; n <= band + 1; ++n) lengths.push_back(n);
      for (int k = 0; k < 100; ++k) lengths.push_back(random() % (band + 2));
    }
    std::vector<uint8_t> source(band + 1);
    for (uint8_t& b : source) b = static_cast<uint8_t>(random());
    // The definition for every length at once: prefix[k] is the sum of the first k bytes.
    std::vector<uint8_t> prefix(band + 2, 0);
    for (size_t k = 0; k <= band; ++k) prefix[k + 1] = static_cast<uint8_t>(prefix[k] + source[k]);
    // 64-byte aligned storage with room for the bytes at any alignment below 64.
    std::unique_ptr<uint8_t[]> storage(new uint8_t[band + 1 + 128]);
    uint8_t* aligned = storage.get() + (64 - reinterpret_cast<uintptr_t>(storage.get()) % 64);
    for (size_t align = 0; align < 64; ++align) {
      std::memcpy(aligned + align, source.data(), source.size());
      for (size_t n : lengths) {
        std::vector<uint8_t> expected;
        if (n > 0) expected.push_back(prefix[std::min(n, band)]);
        if (n > band) expected.push_back(static_cast<uint8_t>(prefix[n] - prefix[band]));
        std::unique_ptr<uint8_t[]> exact;
        if (align == 0) {
          exact.reset(new uint8_t[n == 0 ? 1 : n]);
          std::memcpy(exact.get(), source.data(), n);
        }
        for (const auto& form : forms) {
          std::vector<uint8_t> sums(expected.size() + 1, 0xC3);
          form.sums(aligned + align, n, band, sums.data());
          EXPECT_EQ(sums.back(), 0xC3) << form.name << " wrote past its sums";
          sums.pop_back();
          ASSERT_EQ(sums, expected) << form.name << ": band " << band << ", alignment " << align
                                    << ", length " << n;
          if (exact) {
            std::vector<uint8_t> again(expected.size(), 0);
            form.sums(exact.get(), n, band, again.data());
            ASSERT_EQ(again, expected) << form.name << ": band " << band << ", length " << n
                                       << " at the end of its allocation";
          }
        }
      }
    }
  }
}

TEST(BlockSumTest, BlockCountIsTheSizeInBlocksRoundedUp) {
  struct Case {
    int64_t size;
    int16_t blockSize;
    int64_t count;
  } cases[] = {
      {0, 1024, 0},
      {1, 1024, 1},
      {1024, 1024, 1},
      {1025, 1024, 2},
      {33554432, 1024, 32768},
      {INT32_MAX, 1024, 2097152},
      {INT32_MAX, 1, INT32_MAX},
      {100, 32767, 1},
      {32767LL * 32767, 32767, 32767},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlockCountOf(c.size, c.blockSize), c.count) << c.size << "/" << c.blockSize;
  }
}

TEST_F(FingerprintTest, ChunkedReadingGivesTheSumsOfBlockByBlockReading) {
  std::mt19937 random(20120604);
  const size_t sizes[] = {1, 1023, 1024, 1025, 4095, 1048576 + 3, 3 * 1048576 + 17};
  const int16_t blockSizes[] = {1, 3, 7, 1000, 1024, 4093, 32767};
  for (size_t size : sizes) {
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    WriteFile(dir / "data.bin", bytes);
    for (int16_t blockSize : blockSizes) {
      Measurement record;
      if (BlockCountOf(static_cast<int64_t>(size), blockSize) > kMaxBlocks) {
        EXPECT_EQ(Fingerprint(dir / "data.bin", blockSize, record), kErrGetExeInfo);
        continue;
      }
      ASSERT_EQ(Fingerprint(dir / "data.bin", blockSize, record), kOk);
      EXPECT_EQ(record.fingerprint.size, static_cast<int32_t>(size));
      EXPECT_EQ(record.fingerprint.BlockCount(), BlockCountOf(static_cast<int64_t>(size), blockSize));
      EXPECT_EQ(SumsOf(record), ReferenceSums(bytes, blockSize))
          << size << " bytes in blocks of " << blockSize;
    }
  }
}

TEST_F(FingerprintTest, BlockCountsAroundTheBlockBoundary) {
  std::string bytes(1025, '\x01');
  bytes[1024] = '\x09';
  WriteFile(dir / "f", bytes);
  Measurement record;
  ASSERT_EQ(Fingerprint(dir / "f", 1024, record), kOk);
  EXPECT_EQ(record.fingerprint.BlockCount(), 2);
  EXPECT_EQ(SumsOf(record), (std::vector<uint8_t>{0x00, 0x09}));
  WriteFile(dir / "f", bytes.substr(0, 1024));
  ASSERT_EQ(Fingerprint(dir / "f", 1024, record), kOk);
  EXPECT_EQ(record.fingerprint.BlockCount(), 1);
}

TEST_F(FingerprintTest, FilesOfMoreBlocksThanARecordCarriesAreRefused) {
  const int64_t mib = 1 << 20;
  // The largest file: 32767 blocks, every byte summed.
  MakeSparse(dir / "largest", kMaxBlocks * int64_t{1024},
             {{0, 0x11}, {kMaxBlocks * 1024LL - 1, 0x22}});
  Measurement record;
  ASSERT_EQ(Fingerprint(dir / "largest", 1024, record), kOk);
  EXPECT_EQ(record.fingerprint.BlockCount(), kMaxBlocks);
  std::vector<uint8_t> expected(kMaxBlocks, 0);
  expected.front() = 0x11;
  expected.back() = 0x22;
  EXPECT_EQ(SumsOf(record), expected);
  // One byte more, 32 MiB, 64 MiB, 64 MiB + 1, and a file just under 2 GiB would need a
  // block count the record cannot carry: part of them would go unchecked.
  for (int64_t size :
       {kMaxBlocks * int64_t{1024} + 1, 32 * mib, 64 * mib, 64 * mib + 1, int64_t{INT32_MAX}}) {
    MakeSparse(dir / "big", size, {{3, 0x33}});
    EXPECT_EQ(Fingerprint(dir / "big", 1024, record), kErrGetExeInfo) << size;
  }
  // A larger block size reaches further.
  MakeSparse(dir / "big", 64 * mib, {{3, 0x33}});
  ASSERT_EQ(Fingerprint(dir / "big", 32767, record), kOk);
  EXPECT_EQ(record.fingerprint.BlockCount(), 2049);
}

TEST_F(FingerprintTest, FilesThatCannotBeMeasured) {
  WriteFile(dir / "empty", "");
  WriteFile(dir / "small", "abc");
  MakeSparse(dir / "2g", int64_t{1} << 31);
  MakeSparse(dir / "5g", int64_t{5} << 30);
  struct Case {
    std::string path;
    int16_t blockSize;
    ErrorCode code;
  } cases[] = {
      {dir / "small", 0, kErrNoMemory},         {dir / "small", -1, kErrNoMemory},
      {dir / "small", INT16_MIN, kErrNoMemory}, {dir / "empty", 0, kErrNoMemory},
      {dir / "2g", 1024, kErrGetExeInfo},       {dir / "5g", 1024, kErrGetExeInfo},
      {dir.path(), 1024, kErrOpenExe},          {dir / "missing", 1024, kErrOpenExe},
      {"", 1024, kErrOpenExe},
      // A FIFO and a device: fingerprint_posix_test.cpp.
  };
  for (const Case& c : cases) {
    Measurement record;
    EXPECT_EQ(Fingerprint(c.path, c.blockSize, record), c.code) << c.path << " " << c.blockSize;
    if (c.code == kErrOpenExe) {
      EXPECT_EQ(record.file, nullptr);
    }
    if (c.code == kErrGetExeInfo) {
      EXPECT_EQ(record.fingerprint.size, -1);
    }
  }
}

TEST_F(FingerprintTest, AnEmptyFileHasNoBlocks) {
  WriteFile(dir / "empty", "");
  Measurement record;
  ASSERT_EQ(Fingerprint(dir / "empty", 1024, record), kOk);
  EXPECT_EQ(record.fingerprint.size, 0);
  EXPECT_EQ(record.fingerprint.BlockCount(), 0);
  EXPECT_TRUE(record.fingerprint.sums.empty());
}

// A file that permission bits keep from being read: fingerprint_posix_test.cpp.

class FaultyFingerprintTest : public HarnessTest {
 protected:
  FaultyFingerprintTest() : faulty(platform), faultyRun(faulty) {
    std::string path = dir / "talven.ini";
    WriteFile(path, "[Mode]\nLocalFileTime=0\n");
    LoadSettings(faultyRun, path.c_str());
    std::mt19937 random(7);
    bytes.resize(10 * 1024 + 300);
    for (char& b : bytes) b = static_cast<char>(random());
    WriteFile(dir / "data", bytes);
  }

  ErrorCode Run(Measurement& record, int16_t blockSize = 1024) {
    record.Clear();
    record.path = dir / "data";
    EXPECT_EQ(OpenCheckFile(faultyRun.platform, record), kOk);
    ErrorCode code = FingerprintFile(faultyRun, record, blockSize);
    EXPECT_NE(record.file, nullptr);  // open until the record lets it go
    record.file.reset();
    return code;
  }

  FaultPlatform faulty;
  RunHarness faultyRun;
  std::string bytes;
};

TEST_F(FaultyFingerprintTest, AFileThatEndsBeforeItsLengthWasNotMeasured) {
  for (int64_t end : {0, 1, 1024, 3 * 1024 + 512, 10 * 1024, 10 * 1024 + 299}) {
    faulty.Reset();
    faulty.Arm(FaultPlan(Op::kRead, Fault::kNothing).AtByte(end));
    Measurement record;
    EXPECT_EQ(Run(record), kErrGetExeInfo) << end;
    EXPECT_TRUE(record.fingerprint.sums.empty());
  }
}

TEST_F(FaultyFingerprintTest, ShortReadsGiveTheSameSums) {
  for (size_t most : {1, 100, 1023, 5000}) {
    faulty.Reset();
    faulty.Arm(FaultPlan(Op::kRead, Fault::kInterrupted).FromCall(1).Moving(most));
    Measurement record;
    ASSERT_EQ(Run(record, 1000), kOk);
    EXPECT_EQ(SumsOf(record), ReferenceSums(bytes, 1000)) << most;
  }
}

TEST_F(FaultyFingerprintTest, FailuresReleaseTheAreaAndKeepTheDescriptor) {
  Measurement record;
  faulty.Arm(FaultPlan(Op::kRead).AtByte(2048));
  faulty.Arm(FaultPlan(Op::kRead, Fault::kInterrupted).FromCall(1).Moving(1000));
  EXPECT_EQ(Run(record), kErrGetExeInfo);
  EXPECT_TRUE(record.fingerprint.sums.empty());
  faulty.Reset();
  faulty.Arm(FaultPlan(Op::kFileLength).FromCall(1));
  EXPECT_EQ(Run(record), kErrGetExeInfo);
  EXPECT_EQ(record.fingerprint.size, -1);
  EXPECT_TRUE(record.fingerprint.sums.empty());
  // A time that cannot be read is never stored as 0.
  faulty.Reset();
  faulty.Arm(FaultPlan(Op::kLastWriteTime).FromCall(1));
  EXPECT_EQ(Run(record), kErrGetExeInfo);
  EXPECT_TRUE(record.fingerprint.sums.empty());
}

class FingerprintLastWriteTest : public HarnessTest {};

TEST_F(FingerprintLastWriteTest, LastWriteIsLocalOnlyWhenLocalFileTimeIsOne) {
  WriteFile(dir / "f", "x");
  // 2001-02-03 04:05:06.5 UTC.
  const int64_t seconds = 981173106;
  ASSERT_TRUE(SetLastWriteTime(dir / "f", seconds, 500000000));
  const FileTime utc = (seconds + 11644473600LL) * 10000000ULL + 5000000ULL;
  struct Case {
    int localFileTime;
    int64_t offset;
    FileTime expected;
  } cases[] = {
      {1, 9 * 3600, utc + 9ULL * 3600 * 10000000},
      {1, -5 * 3600, utc - 5ULL * 3600 * 10000000},
      {1, 0, utc},
      {2, 9 * 3600, utc},
      {0, 9 * 3600, utc},
      {-1, 9 * 3600, utc},
  };
  for (const Case& c : cases) {
    RunHarness fresh(platform);
    WriteFile(dir / "t.ini", "[Mode]\nLocalFileTime=" + std::to_string(c.localFileTime) + "\n");
    std::string path = dir / "t.ini";
    LoadSettings(fresh, path.c_str());
    platform.utcOffset = c.offset;
    Measurement record;
    record.path = dir / "f";
    ASSERT_EQ(OpenCheckFile(fresh.platform, record), kOk);
    ASSERT_EQ(FingerprintFile(fresh, record, 1024), kOk);
    record.file.reset();
    EXPECT_EQ(record.fingerprint.lastWrite, c.expected) << c.localFileTime << " " << c.offset;
  }
}

}  // namespace
}  // namespace talven::testing
