// Replays the seed corpus of every fuzz target (fuzz/corpus/<target>/) through the very
// function the libFuzzer program calls, so that the inputs found once keep being checked
// by every build, the sanitizer build included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "targets.h"
#include "test_support.h"

namespace talven::fuzzing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusFiles(const std::string& target) {
  std::vector<fs::path> files;
  const fs::path dir =
      talven::testing::NativePath(talven::testing::SourceFile("fuzz/corpus/" + target));
  if (!fs::is_directory(dir)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class FuzzReplayTest : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzReplayTest, EveryCorpusFileKeepsTheInvariants) {
  const FuzzTarget& target = GetParam();
  const std::vector<fs::path> files = CorpusFiles(target.name);
  // A corpus that went missing would make this test pass on nothing.
  ASSERT_GE(files.size(), 3u) << "no seed corpus for " << target.name;
  for (const fs::path& file : files) {
    const std::vector<uint8_t> bytes = ReadBytes(file);
    // An empty vector's data() may be null; the fuzzer hands a valid pointer.
    const uint8_t none = 0;
    try {
      EXPECT_EQ(target.run(bytes.empty() ? &none : bytes.data(), bytes.size()), 0) << file;
    } catch (const std::exception& e) {
      ADD_FAILURE() << file << ": " << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest, ::testing::ValuesIn(kFuzzTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace talven::fuzzing
