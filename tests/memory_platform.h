// A platform whose files live in memory: a map from path to bytes, open files with
// positions, a fixed clock and zone, and no call into the operating system. The fuzz
// targets and the unit tests that need no disk run over it, so that every input is read the
// same way on every machine and nothing touches the disk. It is used from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace talven::testing {

class MemoryPlatform : public Platform {
 public:
  MemoryPlatform();

  // Places a file at path, replacing what was there. A file that is not writable is
  // refused by CreateReplacement, as a read-only file is.
  void PutFile(const std::string& path, std::string bytes, bool writable = true);
  bool HasFile(const std::string& path) const;
  // The bytes of the file at path; empty when there is none.
  std::string FileBytes(const std::string& path) const;
  // The files opened and not yet closed.
  size_t OpenFiles() const { return *openFiles_; }

  // What the environment calls answer; a test may change any of them.
  std::string currentDirectory = "/home/user";
  std::string programPath = "/opt/talven/bin/talven";
  std::string windowsDirectory = "/etc";
  std::string systemDirectory = "/usr/lib";
  int64_t utcOffset = 9 * 3600;
  int daylightBias = 0;
  LocalDateTime localNow{2012, 6, 4, 9, 5, 1};
  bool japanese = false;
  // Guards that another process holds.
  std::set<std::string> guardsHeldElsewhere;
  // Whether CreateCheckRunComponent gives a component.
  bool componentAvailable = true;

  // What the program showed and started, in order.
  std::string stdoutText;
  // What standard error is taken for, and what was written there.
  bool stderrTerminal = false;
  std::string stderrText;
  std::vector<std::string> startedPrograms;
  // The component's calls: "Begin <name> <mode>", "End", "Release".
  std::shared_ptr<std::vector<std::string>> componentCalls =
      std::make_shared<std::vector<std::string>>();

  Status OpenRead(const std::string& path, std::unique_ptr<File>* file,
                  FileFacts* facts) override;
  using FileSystem::CreateReplacement;
  Status CreateReplacement(const std::string& path, const std::string& modeFrom,
                           std::unique_ptr<File>* file, std::string* tempPath) override;
  Status RenameFile(const std::string& from, const std::string& to) override;
  Status LinkFile(const std::string& from, const std::string& to) override;
  Status Unlink(const std::string& path) override;
  Presence Stamp(const std::string& path, FileStamp* stamp) override;
  // Every place is trusted, but a path listed in untrusted, which fails with that verdict.
  PlaceCheck CheckPlace(const std::string& path, PlaceUse use) override;
  std::map<std::string, Distrust> untrusted;
  std::string CurrentDirectory() override { return currentDirectory; }
  std::string ProgramPath() override { return programPath; }
  std::string WindowsDirectory() override { return windowsDirectory; }
  std::string SystemDirectory() override { return systemDirectory; }
  int64_t UtcOffsetNow() override { return utcOffset; }
  int DaylightBiasMinutes() override { return daylightBias; }
  LocalDateTime LocalNow() override { return localNow; }
  int UsableProcessors() override { return 1; }
  std::unique_ptr<NamedGuard> TakeGuard(const std::string& name, bool* alreadyHeld) override;
  uint32_t StartProgram(const std::string& command, const std::string& lastArgument) override;
  std::unique_ptr<CheckRunComponent> CreateCheckRunComponent() override;
  bool JapaneseUser() override { return japanese; }
  void WriteStdout(const std::string& text) override { stdoutText += text; }
  bool StderrIsTerminal() override { return stderrTerminal; }
  void WriteStderr(const std::string& text) override { stderrText += text; }

 private:
  class MemoryFile;
  // One file. Open files and names share it, so that a file renamed or unlinked while open
  // stays readable through the open file, as on a real file system.
  struct Node {
    std::string bytes;
    bool writable = true;
    uint64_t inode = 0;
    FileTime lastWrite = 0;
  };

  std::shared_ptr<Node> NewNode(std::string bytes, bool writable);
  std::unique_ptr<File> Open(std::shared_ptr<Node> node, bool writing, const std::string& path);
  // The time a change is stamped with; it moves on by a second at each change.
  FileTime Tick();

  std::map<std::string, std::shared_ptr<Node>> files_;
  // Shared with the open files, which count themselves out when they close.
  std::shared_ptr<size_t> openFiles_ = std::make_shared<size_t>(0);
  uint64_t nextInode_ = 1;
  unsigned nextTemp_ = 0;
  // The time every change is stamped with; it moves on by a second at each change, so
  // that a changed file never keeps its old stamp.
  FileTime clock_;
  // The guards this process holds; shared with the guard objects, which may outlive a
  // call but not the platform's users.
  std::shared_ptr<std::set<std::string>> heldGuards_ = std::make_shared<std::set<std::string>>();
};

}  // namespace talven::testing
