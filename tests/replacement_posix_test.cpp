// How the table, the report and the settings copy replace their files on POSIX systems:
// the permission bits a new file takes, what is refused (devices, FIFOs, another user's
// link in a shared folder), the file synced before the rename, the temporary files of
// killed runs removed by a later run, names at the length limit, and the folder and the lock
// file of the instance guard. Tests of "another user" chown files to a uid of no one, which needs
// root; they are skipped elsewhere.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "checktable/check_table.h"
#include "runs/make_run.h"
#include "fault_platform.h"
#include "make_cli_fixture.h"
#include "platform/replacement_name.h"
#include "config/run_config.h"
#include "test_support.h"
#include "verify/report.h"
#include "runs/run_check.h"

namespace talven::testing {
namespace {

constexpr uid_t kOtherUser = 54321;

enum class Kind { kTable, kReport, kCopy };
const char* KindName(Kind kind) {
  return kind == Kind::kTable ? "table" : kind == Kind::kReport ? "report" : "settings copy";
}
constexpr Kind kKinds[] = {Kind::kTable, Kind::kReport, Kind::kCopy};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// The umask set for a test's life.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

class ReplacementPosixTest : public HarnessTest {
 protected:
  // Replaces path (absolute) as the table (of one file: the run's settings file), the report
  // or the settings copy, through the run's own code, on the given platform. The settings
  // file of the run lies beside path for the time of the call (the table's and the report's
  // names are relative to it), and the copy is named relative to the current directory,
  // path's directory then.
  // Returns the run's code.
  ErrorCode Replace(Kind kind, const std::string& path, Platform* through = nullptr) {
    const size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash);
    const std::string settings = folder + "/replacement-test.ini";
    const char* key = kind == Kind::kTable ? "CheckTbl" : kind == Kind::kReport ? "Result"
                                                                              : "CheckTblIni";
    WriteFile(settings, "[File]\n" + std::string(key) + "=" + path.substr(slash + 1) +
                            "\n[CheckFiles]\n1=replacement-test.ini\n");
    CurrentDirectory cwd(folder);
    RunHarness run(through != nullptr ? *through : platform);
    LoadSettings(run, settings.c_str());
    ErrorCode code = kOk;
    switch (kind) {
      case Kind::kTable:
        code = MakeCheckTable(run, nullptr);
        break;
      case Kind::kReport: {
        ReportWriter report(run.platform, run.config);
        code = report.Begin();
        if (code != kOk) break;
        code = report.Finish(Total::Passed());
        break;
      }
      case Kind::kCopy:
        code = CreateCheckIni(run);
        break;
    }
    RemoveFile(settings);
    return code;
  }
  static ErrorCode RefusalOf(Kind kind) {
    return kind == Kind::kTable ? kErrOpenCheckTable
           : kind == Kind::kReport ? kErrOpenCheckResult
                                   : kErrCreateIni;
  }
  static bool Root() { return ::geteuid() == 0; }
};

// Item: a new file never carries set-id or sticky bits, and takes the old one's bits only
// from a regular file of this user.
TEST_F(ReplacementPosixTest, NewFilesTakeOnlyTheirOwnRegularFilesPermissionBits) {
  Umask mask(022);
  for (Kind kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    // The settings copy is no more open than the settings file (here 0644).
    const mode_t most = kind == Kind::kCopy ? 0644 : 0777;
    // A file of this user: its bits, without set-uid, set-gid, sticky.
    const std::string own = dir / "own";
    WriteFile(own, "old");
    ASSERT_EQ(::chmod(own.c_str(), 06770 | S_ISVTX), 0);
    ASSERT_EQ(Replace(kind, own), kOk);
    EXPECT_EQ(ModeOf(own) & 07777, 0770u & most);
    ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
    ASSERT_EQ(Replace(kind, own), kOk);
    EXPECT_EQ(ModeOf(own) & 07777, 0600u);
    // Nothing there: read and write as the umask allows.
    RemoveFile(own);
    ASSERT_EQ(Replace(kind, own), kOk);
    EXPECT_EQ(ModeOf(own) & 07777, 0644u);

    // A link (of this user, in a private folder) to a set-id file: refused, the link and
    // the file it names stay as they were.
    const std::string target = dir / "target";
    const std::string link = dir / "link";
    WriteFile(target, "target bytes");
    ASSERT_EQ(::chmod(target.c_str(), 06777), 0);
    ASSERT_TRUE(MakeLink(target, link));
    EXPECT_EQ(Replace(kind, link), RefusalOf(kind));
    EXPECT_TRUE(S_ISLNK(ModeOf(link)));
    EXPECT_EQ(ModeOf(target) & 07777, 06777u);
    EXPECT_EQ(ReadFile(target), "target bytes");
    RemoveFile(link);
    RemoveFile(target);
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  }
}

TEST_F(ReplacementPosixTest, AFilePlantedByAnotherUserGivesNoBits) {
  if (!Root()) GTEST_SKIP() << "making a file of another user needs root";
  Umask mask(022);
  for (Kind kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    const std::string planted = dir / "planted";
    WriteFile(planted, "planted");
    ASSERT_EQ(::chown(planted.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(planted.c_str(), 06777), 0);
    ASSERT_EQ(Replace(kind, planted), kOk);
    struct stat st {};
    ASSERT_EQ(::lstat(planted.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    RemoveFile(planted);
  }
}

// The settings copy is never more open than the settings file it copies.
TEST_F(ReplacementPosixTest, TheSettingsCopyIsNoMoreOpenThanTheSettingsFile) {
  Umask mask(022);
  const std::string copy = dir / "copy.ini";
  WriteFile(copy, "old");
  ASSERT_EQ(::chmod(copy.c_str(), 0664), 0);
  WriteFile(dir / "f", "abc");
  LoadSettingsText("[File]\nCheckTblIni=" + copy + "\n[CheckFiles]\n1=f\n");
  ASSERT_EQ(::chmod((dir / "talven.ini").c_str(), 0640), 0);
  ASSERT_EQ(CreateCheckIni(session), kOk);
  EXPECT_EQ(ModeOf(copy) & 07777, 0640u);
}

// Nothing is written at, through or in place of a link, whoever owns it (the system's
// /dev/stderr is one); a sticky folder that everyone may write holds files of this user
// only, and a folder of another user none.
TEST_F(ReplacementPosixTest, LinksAndSharedFoldersOfOthersAreRefused) {
  if (!Root()) GTEST_SKIP() << "making a link of another user needs root";
  const std::string shared = dir / "shared";
  ASSERT_TRUE(MakeDirectory(shared));
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string target = dir / "precious";
  WriteFile(target, "precious");
  const std::string link = shared + "/talven.out";
  for (Kind kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    ASSERT_TRUE(MakeLink(target, link));
    for (uid_t owner : {kOtherUser, ::geteuid()}) {
      ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
      EXPECT_EQ(Replace(kind, link), RefusalOf(kind));
      EXPECT_TRUE(S_ISLNK(ModeOf(link)));
      EXPECT_EQ(ReadFile(target), "precious");
      EXPECT_EQ(TemporaryFilesIn(shared), std::vector<std::string>{});
    }
    RemoveFile(link);
    // A file of another user there could be swapped under the run: refused; this user's
    // own file is replaced.
    WriteFile(link, "planted");
    ASSERT_EQ(::chown(link.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(Replace(kind, link), RefusalOf(kind));
    EXPECT_EQ(ReadFile(link), "planted");
    ASSERT_EQ(::chown(link.c_str(), 0, 0), 0);
    EXPECT_EQ(Replace(kind, link), kOk);
    // A folder of another user: refused, whatever its bits.
    ASSERT_EQ(::chown(shared.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    EXPECT_EQ(Replace(kind, link), RefusalOf(kind));
    ASSERT_EQ(::chown(shared.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    RemoveFile(link);
  }
}

TEST_F(ReplacementPosixTest, DevicesFifosAndLinksToThemAreNeverReplaced) {
  const std::string fifo = dir / "fifo";
  ASSERT_TRUE(MakeFifo(fifo));
  std::vector<std::string> refused = {fifo, dir / "null-link", dir / "fifo-link"};
  ASSERT_TRUE(MakeLink("/dev/null", dir / "null-link"));
  ASSERT_TRUE(MakeLink(fifo, dir / "fifo-link"));
  if (Root()) {
    ASSERT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    refused.push_back(dir / "null");
  }
  for (Kind kind : kKinds) {
    for (const std::string& path : refused) {
      SCOPED_TRACE(std::string(KindName(kind)) + " " + path);
      const mode_t before = ModeOf(path);
      EXPECT_EQ(Replace(kind, path), RefusalOf(kind));
      EXPECT_EQ(ModeOf(path), before);
    }
  }
  EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
  // A FIFO with a reader waiting is refused as well, never written.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(Replace(Kind::kCopy, fifo), kErrCreateIni);
  char byte;
  EXPECT_LE(::read(reader, &byte, 1), 0);
  ::close(reader);
  EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

class ReplacementCliPosixTest : public MakeCliTest {};

// The window-less making run ends 253 with "Failed to create INI file." and writes no table.
TEST_F(ReplacementCliPosixTest, MakeRefusesACopyOntoADeviceOrFifo) {
  ASSERT_TRUE(MakeFifo(dir / "out/fifo.ini"));
  ASSERT_TRUE(MakeLink("/dev/null", dir / "out/null.ini"));
  for (const std::string& copy : {dir / "out/fifo.ini", dir / "out/null.ini"}) {
    SCOPED_TRACE(copy);
    WriteFile(dir / "talven.ini",
              "[File]\nCheckTblIni=" + copy + "\n[CheckFiles]\n1=data/values.txt\n");
    ProcessResult o = Talven({"-MAKE", "-INI", dir / "talven.ini"}, dir.path());
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.exitCode, 253);
    EXPECT_NE(o.out.find("Failed to create INI file."), std::string::npos) << o.out;
    EXPECT_FALSE(FileExists(dir / "talven.tbl"));
  }
  EXPECT_TRUE(S_ISLNK(ModeOf(dir / "out/null.ini")));
  EXPECT_TRUE(S_ISFIFO(ModeOf(dir / "out/fifo.ini")));
}

// A failed fsync of the finished file is a write failure: the old file stays, no temporary.
TEST_F(ReplacementPosixTest, AFailedSyncKeepsTheOldFile) {
  for (Kind kind : {Kind::kTable, Kind::kReport}) {
    SCOPED_TRACE(KindName(kind));
    const std::string path = dir / "out.bin";
    WriteFile(path, "earlier");
    FaultPlatform failing(platform);
    failing.Arm(FaultPlan(Op::kSyncFile).On(path));
    EXPECT_EQ(Replace(kind, path, &failing),
              kind == Kind::kTable ? kErrWriteCheckTable : kErrOpenCheckResult);
    EXPECT_EQ(failing.Strikes(Op::kSyncFile), 1);
    EXPECT_EQ(ReadFile(path), "earlier");
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
    // Without the fault the file is synced once, before its rename.
    FaultPlatform counting(platform);
    std::vector<std::string> order;
    counting.Hook(Op::kSyncFile, {}, [&] { order.push_back("sync"); });
    counting.Hook(Op::kRenameFile, {}, [&] { order.push_back("rename"); });
    EXPECT_EQ(Replace(kind, path, &counting), kOk);
    EXPECT_EQ(order, (std::vector<std::string>{"sync", "rename"}));
  }
}

// A process that starts the replacement of path and is killed (SIGKILL) before it ends,
// leaving its temporary file; returns the pid, which no longer runs.
pid_t KilledWriter(Platform& platform, const std::string& path) {
  pid_t child = ::fork();
  if (child == 0) {
    std::string temp;
    std::unique_ptr<File> file;
    size_t put = 0;
    if (platform.CreateReplacement(path, &file, &temp).ok()) (void)file->Write("partial", 7, &put);
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

std::string TempNameOf(const std::string& finalName, pid_t pid, uint32_t serial) {
  return ReplacementTempName(finalName, false, static_cast<uint32_t>(pid), serial);
}

TEST_F(ReplacementPosixTest, ALaterRunRemovesTheTemporariesOfKilledRuns) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    const std::string path = dir / "out.bin";
    // Each writer removes the temporary of the killed one before it.
    for (int i = 0; i < 3; ++i) {
      KilledWriter(platform, path);
      ASSERT_EQ(TemporaryFilesIn(dir.path()).size(), 1u);
    }
    // Of another file, of this file but a running process, and not a regular file: kept.
    const pid_t dead = KilledWriter(platform, dir / "other.bin");
    std::string otherFiles;
    for (const std::string& name : TemporaryFilesIn(dir.path())) {
      uint32_t pid = 0;
      if (ParseReplacementTempName(name, "other.bin", false, &pid)) otherFiles = name;
    }
    ASSERT_NE(otherFiles, "");
    ASSERT_EQ(otherFiles.substr(17, 8), TempNameOf("other.bin", dead, 0).substr(17, 8));
    const std::string live = TempNameOf("out.bin", ::getppid(), 7);
    WriteFile(dir / live, "a running writer's");
    const std::string aDirectory = TempNameOf("out.bin", dead, 8);
    ASSERT_TRUE(MakeDirectory(dir / aDirectory));
    const std::string aLink = TempNameOf("out.bin", dead, 9);
    ASSERT_TRUE(MakeLink(dir / "f", dir / aLink));
    // Of a process that is gone, but locked by a running one (a writer in another pid
    // namespace): kept.
    const std::string locked = TempNameOf("out.bin", dead, 10);
    WriteFile(dir / locked, "locked");
    int lockFd = ::open((dir / locked).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);
    std::vector<std::string> kept = {otherFiles, live, aDirectory, aLink, locked};
    if (Root()) {
      // Of another user: kept.
      const std::string others = TempNameOf("out.bin", dead, 11);
      WriteFile(dir / others, "another user's");
      ASSERT_EQ(::chown((dir / others).c_str(), kOtherUser, kOtherUser), 0);
      kept.push_back(others);
    }
    std::sort(kept.begin(), kept.end());

    EXPECT_EQ(Replace(kind, path), kOk);
    EXPECT_EQ(TemporaryFilesIn(dir.path()), kept);
    ::close(lockFd);
    for (const std::string& name : kept) RemoveFile(dir / name);
  }
}

// The temporary name does not grow with the final one: a name that fills the path limit
// (255 bytes, the last component 250 of them) is written.
TEST_F(ReplacementPosixTest, NamesAtTheLengthLimitAreWritten) {
  const std::string base = "/tmp/";
  std::string name = "talven-long-" + std::to_string(::getpid()) + "-";
  name.append(kMaxPath - base.size() - name.size(), 'n');
  const std::string path = base + name;
  ASSERT_EQ(path.size(), kMaxPath);
  for (Kind kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    EXPECT_EQ(Replace(kind, path), kOk);
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(RemoveFile(path));
  }
  // The temporary name's length is fixed.
  std::string temp;
  std::unique_ptr<File> file;
  ASSERT_TRUE(platform.CreateReplacement(path, &file, &temp).ok());
  EXPECT_EQ(temp.size(), base.size() + kReplacementNameLength);
  file.reset();
  RemoveFile(temp);
}

// The guard folder of the fallback: a /tmp/talven-<uid> that is not a private folder of this
// user is not used; the user's home holds the second, fixed one, so that two instances
// still meet; where neither can be had, a fresh private folder, said on standard error.
TEST_F(ReplacementPosixTest, TheGuardFallsBackFromAFolderAnotherUserMade) {
  if (!Root()) GTEST_SKIP() << "making a folder of another user needs root";
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  std::string savedRuntime = runtime != nullptr ? runtime : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  const std::string base = dir / "tmp";
  const std::string home = dir / "home";
  ASSERT_TRUE(MakeDirectory(base));
  ASSERT_TRUE(MakeDirectory(home));
  ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
  const std::string planted = base + "/talven-" + std::to_string(::getuid());
  ASSERT_TRUE(MakeDirectory(planted));
  ASSERT_EQ(::chown(planted.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(::chmod(planted.c_str(), 0777), 0);
  NativePlatformOptions options;
  options.guardFallbackBase = base;
  options.guardHome = home;

  ::testing::internal::CaptureStderr();
  auto first = CreateNativePlatform(options);
  bool held = false;
  auto guard = first->TakeGuard(kInstanceGuard, &held);
  auto second = CreateNativePlatform(options);
  EXPECT_TRUE(GuardHeldElsewhere(*second, kInstanceGuard));
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(guard, nullptr);
  const std::string line = "talven: " + planted +
                           " is not a private folder of this user; the instance guard uses " +
                           home + "/.talven-guards\n";
  EXPECT_EQ(err, line + line);
  EXPECT_EQ(ModeOf(home + "/.talven-guards") & 07777, 0700u);
  EXPECT_EQ(NamesIn(planted), std::vector<std::string>{});
  guard.reset();

  // A home others may write is no place for it: a fresh private folder, removed at the end.
  ASSERT_EQ(::chmod(home.c_str(), 0777), 0);
  ::testing::internal::CaptureStderr();
  std::string fresh;
  {
    auto third = CreateNativePlatform(options);
    guard = third->TakeGuard(kInstanceGuard, &held);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(guard, nullptr);
    const std::string head = "talven: " + planted +
                             " is not a private folder of this user; the instance guard uses " +
                             planted + "-";
    ASSERT_EQ(err.rfind(head, 0), 0u) << err;
    fresh = err.substr(head.size() - planted.size() - 1);
    fresh.pop_back();  // the newline
    EXPECT_EQ(ModeOf(fresh) & 07777, 0700u);
    guard.reset();
  }
  EXPECT_FALSE(FileExists(fresh));

  // A private folder of this user is taken silently.
  ASSERT_EQ(::chown(planted.c_str(), ::getuid(), ::getgid()), 0);
  ASSERT_EQ(::chmod(planted.c_str(), 0700), 0);
  ::testing::internal::CaptureStderr();
  guard = CreateNativePlatform(options)->TakeGuard(kInstanceGuard, &held);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(guard, nullptr);
  EXPECT_EQ(NamesIn(planted), std::vector<std::string>{std::string(kInstanceGuard) + ".lock"});
  if (!savedRuntime.empty()) ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
}

// XDG_RUNTIME_DIR for a test's life (unset for an empty value), then what it was.
class RuntimeDirectory {
 public:
  explicit RuntimeDirectory(const std::string& path) {
    const char* old = ::getenv("XDG_RUNTIME_DIR");
    had_ = old != nullptr;
    if (had_) old_ = old;
    Set(path);
  }
  ~RuntimeDirectory() {
    if (had_) {
      ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  void Set(const std::string& path) {
    if (path.empty()) {
      ::unsetenv("XDG_RUNTIME_DIR");
    } else {
      ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

// Guard folders of the test's own below dir: the fallback base and the home; *fallback
// receives this user's fallback folder.
NativePlatformOptions GuardOptions(const TempDir& dir, std::string* fallback) {
  NativePlatformOptions options;
  options.guardFallbackBase = dir / "tmp";
  options.guardHome = dir / "home";
  EXPECT_TRUE(MakeDirectory(options.guardFallbackBase));
  EXPECT_TRUE(MakeDirectory(options.guardHome));
  *fallback = options.guardFallbackBase + "/talven-" + std::to_string(::getuid());
  return options;
}

// The guards use the runtime folder only where it is this user's own, as the system makes
// it: a folder of this user with mode 0700, not a link. An inherited one (root after su
// without a login has the other user's) is not used, and the lock goes to the fallback
// folder, where a second instance still meets it.
TEST_F(ReplacementPosixTest, TheRuntimeFolderHoldsGuardsOnlyWhenItIsThisUsersPrivateFolder) {
  const std::string lock = std::string(kInstanceGuard) + ".lock";
  std::string fallback;
  const NativePlatformOptions options = GuardOptions(dir, &fallback);

  ASSERT_TRUE(MakeDirectory(dir / "other"));
  ASSERT_EQ(::chmod((dir / "other").c_str(), 0700), 0);
  const bool otherMade = Root() && ::chown((dir / "other").c_str(), kOtherUser, kOtherUser) == 0;
  ASSERT_TRUE(MakeDirectory(dir / "open"));
  ASSERT_EQ(::chmod((dir / "open").c_str(), 0755), 0);
  ASSERT_TRUE(MakePrivateDirectory(dir / "linked"));
  ASSERT_TRUE(MakeLink(dir / "linked", dir / "link"));
  ASSERT_TRUE(MakePrivateDirectory(dir / "own"));

  struct Case {
    const char* what;
    std::string runtime;  // XDG_RUNTIME_DIR
    std::string folder;   // where a lock there would be
    bool used;
  };
  std::vector<Case> cases = {
      {"a folder of this user open to others", dir / "open", dir / "open", false},
      {"a link to a private folder of this user", dir / "link", dir / "linked", false},
      {"a relative name", "own", dir / "own", false},
      {"not set", "", "", false},
      {"a private folder of this user", dir / "own", dir / "own", true},
  };
  if (otherMade) {
    cases.insert(cases.begin(), {"a folder of another user", dir / "other", dir / "other", false});
  }
  RuntimeDirectory runtime("");
  CurrentDirectory here(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime.Set(c.runtime);
    RemoveFile(fallback + "/" + lock);
    ::testing::internal::CaptureStderr();
    bool held = false;
    auto guard = CreateNativePlatform(options)->TakeGuard(kInstanceGuard, &held);
    ASSERT_NE(guard, nullptr);
    EXPECT_FALSE(held);
    EXPECT_TRUE(GuardHeldElsewhere(*CreateNativePlatform(options), kInstanceGuard));
    // The fallback folder is private: taken without a word.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    if (!c.folder.empty()) {
      EXPECT_EQ(NamesIn(c.folder), c.used ? std::vector<std::string>{lock}
                                          : std::vector<std::string>{});
    }
    EXPECT_EQ(FileExists(fallback + "/" + lock), !c.used);
    guard.reset();
  }
}

// In the guards' folder, the lock's name is opened only as a regular file of this user and
// never through a link: whatever else holds the name is left as it is, said on standard
// error, and the guard goes to the fallback folder, where a second instance meets it.
TEST_F(ReplacementPosixTest, ALockNameHeldByAnythingButThisUsersFileIsLeftAlone) {
  const std::string lock = std::string(kInstanceGuard) + ".lock";
  std::string fallback;
  const NativePlatformOptions options = GuardOptions(dir, &fallback);
  WriteFile(dir / "target.txt", "kept");

  struct Case {
    const char* what;
    std::function<bool(const std::string&)> plant;  // puts something at the lock's path
    bool needsRoot;
  };
  const Case cases[] = {
      {"a link to a file", [&](const std::string& p) { return MakeLink(dir / "target.txt", p); },
       false},
      {"a link to no file", [&](const std::string& p) { return MakeLink(dir / "absent.txt", p); },
       false},
      {"a FIFO", [](const std::string& p) { return MakeFifo(p); }, false},
      {"a directory", [](const std::string& p) { return MakeDirectory(p); }, false},
      {"a file of another user",
       [](const std::string& p) {
         WriteFile(p, "");
         return ::chown(p.c_str(), kOtherUser, kOtherUser) == 0;
       },
       true},
  };
  RuntimeDirectory runtime("");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !Root()) continue;
    const std::string folder = dir / ("run-" + std::to_string(n++));
    ASSERT_TRUE(MakePrivateDirectory(folder));
    const std::string planted = folder + "/" + lock;
    ASSERT_TRUE(c.plant(planted));
    struct stat before {};
    ASSERT_EQ(::lstat(planted.c_str(), &before), 0);
    runtime.Set(folder);
    RemoveFile(fallback + "/" + lock);

    ::testing::internal::CaptureStderr();
    bool held = false;
    auto guard = CreateNativePlatform(options)->TakeGuard(kInstanceGuard, &held);
    EXPECT_TRUE(GuardHeldElsewhere(*CreateNativePlatform(options), kInstanceGuard));
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(guard, nullptr);
    EXPECT_FALSE(held);
    const std::string line = "talven: " + planted +
                             " is not a lock file of this user; the guard uses " + fallback + "\n";
    EXPECT_EQ(err, line + line);
    EXPECT_TRUE(FileExists(fallback + "/" + lock));
    // What held the name is as it was, and a link's target neither made nor changed.
    struct stat after {};
    ASSERT_EQ(::lstat(planted.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(ReadFile(dir / "target.txt"), "kept");
    EXPECT_FALSE(FileExists(dir / "absent.txt"));
    guard.reset();
  }
}

}  // namespace
}  // namespace talven::testing
