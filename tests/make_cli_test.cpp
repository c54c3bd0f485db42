// The talven program started as a process: the window-less making run, its output and its
// exit code, and the instance guard between processes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <vector>

#include "app/app.h"
#include "platform/platform.h"
#include "test_support.h"

namespace talven::testing {
namespace {

struct Outcome {
  bool exited = false;  // false: killed by a signal
  int status = -1;
  std::string out;
};

// Runs talven with the arguments in cwd, with a small environment of its own: no display,
// the C locale unless lang is given, the guards in runtimeDir.
Outcome RunTalven(const std::vector<std::string>& arguments, const std::string& cwd,
                  const std::string& runtimeDir, const std::string& lang = "C",
                  const std::string& tz = "UTC0") {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    ::dup2(pipeFds[1], 1);
    int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, 0);
    ::dup2(devNull, 2);
    ::close(pipeFds[0]);
    if (::chdir(cwd.c_str()) != 0) ::_exit(120);
    std::string program = std::string(TALVEN_BINARY_DIR) + "/talven";
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LANG=" + lang, "TZ=" + tz,
                                    "XDG_RUNTIME_DIR=" + runtimeDir, "HOME=" + cwd};
    std::vector<char*> argv{program.data()};
    std::vector<std::string> args = arguments;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(121);
  }
  ::close(pipeFds[1]);
  Outcome outcome;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    outcome.out.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.exited = WIFEXITED(status);
  outcome.status = outcome.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
  return outcome;
}

void Append(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// One record of the table for a file's bytes, as the making run must write it.
std::string Record(const std::string& bytes, FileTime lastWrite, const std::string& name,
                   size_t nameWidth, int blockSize) {
  std::string out;
  size_t blocks = (bytes.size() + blockSize - 1) / blockSize;
  Append(out, bytes.size(), 4);
  Append(out, lastWrite, 8);
  Append(out, blocks, 2);
  std::string field = name;
  field.resize(nameWidth, '\0');
  out += field;
  for (size_t b = 0; b < blocks; ++b) {
    uint8_t sum = 0;
    for (size_t i = b * blockSize; i < bytes.size() && i < (b + 1) * blockSize; ++i) {
      sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(bytes[i]));
    }
    out.push_back(static_cast<char>(sum));
  }
  return out;
}

class MakeCliTest : public ::testing::Test {
 protected:
  MakeCliTest() {
    ::mkdir((dir / "run").c_str(), 0700);
    ::mkdir((dir / "bin").c_str(), 0755);
    ::mkdir((dir / "data").c_str(), 0755);
    ::mkdir((dir / "out").c_str(), 0755);
    std::mt19937 random(42);
    tool.resize(2500);
    for (char& c : tool) c = static_cast<char>(random());
    values = "1,2,3\n4,5,6\n";
    WriteFile(dir / "bin/tool.exe", tool);
    WriteFile(dir / "data/values.txt", values);
    for (const char* name : {"bin/tool.exe", "data/values.txt"}) {
      struct timespec times[2] = {{kSeconds, 250000000}, {kSeconds, 250000000}};
      ::utimensat(AT_FDCWD, (dir / name).c_str(), times, 0);
    }
  }

  static constexpr int64_t kSeconds = 1338800701;  // 2012-06-04 09:05:01 UTC
  static constexpr FileTime kUtc = (kSeconds + 11644473600ULL) * 10000000ULL + 2500000ULL;

  TempDir dir;
  std::string tool, values;
};

TEST_F(MakeCliTest, MakingRunWritesTheTableAndTheCopyByteForByte) {
  const std::string settings =
      "[Program]\r\nName=Sample\r\n[File]\r\nCheckTblIni=out/copy.ini\r\nFilenameLength=30\r\n"
      "[Mode]\r\nLocalFileTime=1\r\nMakeTbl=1\r\n[CheckSum]\r\nBand=1000\r\n"
      "[CheckFiles]\r\n1=bin\\tool.exe\r\n2=data/values.txt\r\n";
  const std::string copy =
      "[Program]\r\nName=Sample\r\n[File]\r\nFilenameLength=30\r\n"
      "[Mode]\r\nLocalFileTime=1\r\n[CheckSum]\r\nBand=1000\r\n";
  WriteFile(dir / "talven.ini", settings);
  // Local time nine hours east of UTC.
  const FileTime local = kUtc + 9ULL * 3600 * 10000000;
  std::string table = std::string("\x02\x00\xE8\x03", 4) +
                      Record(tool, local, "bin\\tool.exe", 30, 1000) +
                      Record(values, local, "data/values.txt", 30, 1000);
  for (const char* flag : {"-MAKE", "/make", "-mAkE"}) {
    ::unlink((dir / "out/copy.ini").c_str());
    ::unlink((dir / "talven.tbl").c_str());
    Outcome o = RunTalven({flag, "-INI", "talven.ini"}, dir.path(), dir / "run", "C", "JST-9");
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.status, 0) << flag;
    EXPECT_EQ(o.out, "") << flag;
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), table) << flag;
    EXPECT_EQ(ReadFile(dir / "out/copy.ini"), copy) << flag;
    EXPECT_EQ(ReadFile(dir / "talven.ini"), settings);
  }
}

TEST_F(MakeCliTest, FailurePrintsThePathThenTheMessageAndEnds253) {
  WriteFile(dir / "talven.ini", "[CheckFiles]\n1=bin/tool.exe\n2=gone.exe\n3=data/values.txt\n");
  struct Case {
    std::string lang;
    std::string message;
  } cases[] = {
      {"C", "Error: Open Exe."},
      {"ja_JP.UTF-8", "EXEﾌｧｲﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。"},
  };
  for (const Case& c : cases) {
    Outcome o = RunTalven({"-MAKE", "-INI", dir / "talven.ini"}, "/", dir / "run", c.lang);
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.status, 253);
    EXPECT_EQ(o.out, "Error :" + (dir / "gone.exe") + "\n" + c.message + "\n");
    // No table that a check could read as one of no records.
    EXPECT_FALSE(FileExists(dir / "talven.tbl"));
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  }
}

TEST_F(MakeCliTest, SecondInstanceIsRefusedWhileTheFirstHoldsTheGuard) {
  WriteFile(dir / "talven.ini", "[CheckFiles]\n1=data/values.txt\n");
  NativePlatformOptions options;
  options.guardDirectory = dir / "run";
  std::unique_ptr<Platform> firstOwner = CreateNativePlatform(options);
  Platform& first = *firstOwner;
  bool held = false;
  std::unique_ptr<NamedGuard> guard = first.TakeGuard(kInstanceGuard, &held);
  ASSERT_NE(guard, nullptr);
  Outcome o = RunTalven({"-MAKE", "-INI", "talven.ini"}, dir.path(), dir / "run");
  EXPECT_TRUE(o.exited);
  EXPECT_EQ(o.status, 253);
  EXPECT_EQ(o.out, "This Application is already invoked.\n");
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));
  // The first instance is undisturbed and still holds its guard.
  EXPECT_TRUE(CreateNativePlatform(options)->GuardHeldElsewhere(kInstanceGuard));

  guard.reset();
  o = RunTalven({"-MAKE", "-INI", "talven.ini"}, dir.path(), dir / "run");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(ReadFile(dir / "talven.tbl").size(), 4u + 54 + 1 + values.size() / 1024);
}

TEST_F(MakeCliTest, WithoutMakeAndWithoutDisplayItEndsCleanly) {
  WriteFile(dir / "talven.ini", "[CheckFiles]\n1=data/values.txt\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"-MAKEX", "-INI", "talven.ini"}, {"plain\""}}) {
    Outcome o = RunTalven(arguments, dir.path(), dir / "run");
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out, "");  // it says why nothing is shown
    EXPECT_FALSE(FileExists(dir / "talven.tbl"));
  }
}

TEST_F(MakeCliTest, BundledSampleMakesItsTable) {
  std::filesystem::copy(std::string(TALVEN_SOURCE_DIR) + "/examples/sample", dir / "sample",
                        std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir / "sample/talven.tbl");
  std::filesystem::remove(dir / "sample/out/talven.ini");
  std::filesystem::create_directories(dir / "sample/out");
  Outcome o = RunTalven({"-MAKE", "-INI", "talven.ini"}, dir / "sample", dir / "run");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "");
  std::string table = ReadFile(dir / "sample/talven.tbl");
  ASSERT_GE(table.size(), 4u);
  EXPECT_EQ(table.substr(0, 4), std::string("\x03\x00\x00\x04", 4));
  std::string copy = ReadFile(dir / "sample/out/talven.ini");
  EXPECT_EQ(copy.find("CheckFiles"), std::string::npos);
  EXPECT_EQ(copy.find("MakeTbl"), std::string::npos);
  EXPECT_NE(copy.find("FilenameLength=40"), std::string::npos);
}

}  // namespace
}  // namespace talven::testing
