// Micro-benchmarks of the core, on the real POSIX platform and real files in a scratch
// directory (removed at exit). The files are written just before they are measured, so
// they are in the page cache: these figures are the CPU cost of the code, not disk speed.
//
//   BM_BlockSum        the 8-bit sum of one block                           bytes/s
//   BM_Sha256          the seal's SHA-256 (CreateSha256), fed in pieces of  bytes/s
//                      the argument's bytes, one digest finished a piece: the
//                      per-core rate to hold beside `openssl speed -evp sha256`
//   BM_ReadOnly        reading a cached file in 1 MiB pieces, nothing else  bytes/s
//   BM_FingerprintFile OpenCheckFile + FingerprintFile of the same file     bytes/s
//                      (the argument of both is the block size; it picks the file, see
//                      CachedFile, so each fingerprint has a plain read of its file beside it)
//   BM_MakeCheckTable  a making run over a list of N small files            items/s
//   BM_RunCheck        a checking run over the table of those N files       items/s
//
// The making and checking runs are timed for several list lengths and fitted to O(N): a
// cost per entry that grew with the list would show as a poor fit and rising ns/item.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "checktable/measurement.h"
#include "platform/digest.h"
#include "runs/make_run.h"
#include "platform/platform.h"
#include "config/run_config.h"
#include "runs/run_check.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

// The scratch directory of this process, made on first use and removed at exit.
class Scratch {
 public:
  static Scratch& Get() {
    static Scratch scratch;
    return scratch;
  }
  const std::string& path() const { return path_; }
  ~Scratch() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }

 private:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "talven-bench-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
      std::perror("talven_bench: mkdtemp");
      std::exit(1);
    }
    path_ = name.data();
  }
  std::string path_;
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "talven_bench: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// ---------------------------------------------------------------------------------------

void BM_BlockSum(benchmark::State& state) {
  const auto n = static_cast<uint16_t>(state.range(0));
  std::vector<uint8_t> block = RandomBytes(n, 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(block.data());
    uint8_t sum = 0;
    BlockSums(block.data(), n, n, &sum);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_BlockSum)->Arg(1024)->Arg(4096)->Arg(32767)->MinTime(0.1);

void BM_Sha256(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> piece = RandomBytes(n, 2);
  std::unique_ptr<Sha256> sha = CreateSha256();
  if (!sha) {
    state.SkipWithError("no SHA-256 from the system's library");
    return;
  }
  Sha256Digest digest{};
  for (auto _ : state) {
    if (!sha->Reset() || !sha->Update(piece.data(), n) || !sha->Finish(&digest)) {
      state.SkipWithError("the digest failed");
      return;
    }
    benchmark::DoNotOptimize(digest.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_Sha256)->Arg(16 << 10)->Arg(256 << 10)->MinTime(0.5);

// The file that the fingerprint of a block size reads: 64 MiB, or for a small block size
// the longest file whose blocks are still summed (32767 blocks; from 32768 blocks on the
// count is negative as a signed 16-bit value and no block is read at all).
const std::string& CachedFile(int16_t blockSize) {
  static std::map<int16_t, std::string> files;
  auto it = files.find(blockSize);
  if (it != files.end()) return it->second;
  size_t size = std::min<size_t>(64u << 20, size_t{32767} * static_cast<size_t>(blockSize));
  std::string path = Scratch::Get().path() + "/cached_" + std::to_string(blockSize) + ".bin";
  WriteBytes(path, RandomBytes(size, 2));
  return files[blockSize] = path;
}

void BM_ReadOnly(benchmark::State& state) {
  const std::string& path = CachedFile(static_cast<int16_t>(state.range(0)));
  std::unique_ptr<Platform> platformOwner = CreateNativePlatform();
  Platform& platform = *platformOwner;
  std::vector<uint8_t> buffer(1 << 20);
  int64_t total = 0;
  for (auto _ : state) {
    std::unique_ptr<File> file;
    if (!platform.OpenRead(path, &file, nullptr).ok()) {
      state.SkipWithError("the file cannot be opened");
      break;
    }
    size_t got = 0;
    while (file->Read(buffer.data(), buffer.size(), &got).ok() && got > 0) {
      total += static_cast<int64_t>(got);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetBytesProcessed(total);
}
BENCHMARK(BM_ReadOnly)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->MinTime(0.15);

void BM_FingerprintFile(benchmark::State& state) {
  const auto blockSize = static_cast<int16_t>(state.range(0));
  const std::string& path = CachedFile(blockSize);
  std::unique_ptr<Platform> platformOwner = CreateNativePlatform();
  Platform& platform = *platformOwner;
  auto recordOwner = std::make_unique<Measurement>();
  Measurement& record = *recordOwner;
  ReadBuffer buffer;
  int64_t total = 0;
  for (auto _ : state) {
    record.Clear();
    record.path = path;
    ErrorCode code = OpenCheckFile(platform, record);
    if (code == kOk) code = FingerprintFile(record, blockSize, buffer);
    if (code == kOk) ToLocalTime(platform, record);
    record.file.reset();
    if (code != kOk) {
      state.SkipWithError("the fingerprint failed");
      break;
    }
    benchmark::DoNotOptimize(record.fingerprint.sums.data());
    total += record.fingerprint.size;
  }
  state.SetBytesProcessed(total);
  state.counters["blocks"] = static_cast<double>(record.fingerprint.BlockCount());
}
BENCHMARK(BM_FingerprintFile)
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.15);

// ---------------------------------------------------------------------------------------
// A list of small files (1 to 4 KiB, so that the cost per entry, not the bytes, is what
// is measured) and one settings file per list length.

constexpr int kMaxListed = 4000;

const std::string& SmallFilesDirectory() {
  static std::string dir;
  if (!dir.empty()) return dir;
  dir = Scratch::Get().path() + "/small";
  fs::create_directories(dir + "/files");
  std::mt19937 random(3);
  std::vector<uint8_t> pool = RandomBytes(4096, 4);
  for (int i = 1; i <= kMaxListed; ++i) {
    size_t size = 1024 + random() % 3073;
    char name[32];
    std::snprintf(name, sizeof name, "/files/%05d.dat", i);
    WriteBytes(dir + name, std::vector<uint8_t>(pool.begin(), pool.begin() + static_cast<long>(size)));
  }
  return dir;
}

std::string ListSettings(int count) {
  const std::string& dir = SmallFilesDirectory();
  std::string path = dir + "/list_" + std::to_string(count) + ".ini";
  if (fs::exists(path)) return path;
  std::ofstream out(path);
  out << "[File]\nCheckTbl=table_" << count << ".tbl\nResult=result_" << count
      << ".txt\nFilenameLength=40\n\n[Mode]\nLocalFileTime=1\n\n[CheckSum]\nBand=1024\n\n"
      << "[CheckFiles]\n";
  char line[48];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, "%d=files/%05d.dat\n", i, i);
    out << line;
  }
  return path;
}

// One making run as the command line does it: the settings file read once, then the table
// written.
ErrorCode MakeTable(const std::string& settings) {
  std::unique_ptr<Platform> platformOwner = CreateNativePlatform();
  Platform& platform = *platformOwner;
  const RunConfig config = LoadRunConfig(platform, Language::kEnglish, settings.c_str());
  QuietObserver quiet;
  return MakeCheckTable(platform, config, RunOptions{}, quiet).code;
}

void BM_MakeCheckTable(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string settings = ListSettings(count);
  for (auto _ : state) {
    if (MakeTable(settings) != kOk) {
      state.SkipWithError("the making run failed");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
  state.SetComplexityN(count);
}
BENCHMARK(BM_MakeCheckTable)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(kMaxListed)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.15)
    ->Complexity(benchmark::oN);

void BM_RunCheck(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string settings = ListSettings(count);
  if (MakeTable(settings) != kOk) {
    state.SkipWithError("the making run failed");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<Platform> platformOwner = CreateNativePlatform();
    Platform& platform = *platformOwner;
    const RunConfig config = LoadRunConfig(platform, Language::kEnglish, settings.c_str());
    QuietObserver quiet;
    const RunOutcome outcome = RunCheck(platform, config, RunOptions{}, quiet);
    if (outcome.code != kOk || outcome.verdict != Verdict::kPassed) {
      state.SkipWithError("the check did not pass");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
  state.SetComplexityN(count);
}
BENCHMARK(BM_RunCheck)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(kMaxListed)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.15)
    ->Complexity(benchmark::oN);

// The settings file of a long list read into a run's values: the parser's cost per list
// line (each key's number, its line and its name kept; the keys the list never reads
// looked for), without any file measured.
void BM_LoadRunConfig(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string path = Scratch::Get().path() + "/config_" + std::to_string(count) + ".ini";
  if (!fs::exists(path)) {
    std::ofstream out(path);
    out << "[File]\nFilenameLength=40\n[CheckFiles]\n";
    char line[48];
    for (int i = 1; i <= count; ++i) {
      std::snprintf(line, sizeof line, "%d=files/%07d.dat\n", i, i);
      out << line;
    }
  }
  std::unique_ptr<Platform> platformOwner = CreateNativePlatform();
  for (auto _ : state) {
    const RunConfig config = LoadRunConfig(*platformOwner, Language::kEnglish, path.c_str());
    if (config.entries.size() != static_cast<size_t>(count)) {
      state.SkipWithError("the list was not read whole");
      break;
    }
    benchmark::DoNotOptimize(config.entries.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_LoadRunConfig)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
}  // namespace talven

BENCHMARK_MAIN();
