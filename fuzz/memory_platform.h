// A platform whose files live in memory: a map from path to bytes, descriptors with
// positions, a fixed clock and zone, and no call into the operating system. The fuzz
// targets run the parsers over it, so that every input is read the same way on every
// machine and nothing touches the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace talven::fuzzing {

class MemoryPlatform : public Platform {
 public:
  MemoryPlatform();

  // Places a file at path, replacing what was there. A file that is not writable is
  // refused by CreateReplacement, as a read-only file is.
  void PutFile(const std::string& path, std::string bytes, bool writable = true);
  bool HasFile(const std::string& path) const;
  // The bytes of the file at path; empty when there is none.
  std::string FileBytes(const std::string& path) const;
  // The descriptors opened and not yet closed.
  size_t OpenDescriptors() const { return descriptors_.size(); }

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
  std::vector<std::string> startedPrograms;
  // The component's calls: "Begin <name> <mode>", "End", "Release".
  std::shared_ptr<std::vector<std::string>> componentCalls =
      std::make_shared<std::vector<std::string>>();

  int OpenRead(const std::string& path, FileFacts* facts) override;
  int CreateReplacement(const std::string& path, std::string* tempPath) override;
  // Files in memory are on no disk to flush to.
  bool SyncFile(int fd) override { return descriptors_.count(fd) != 0; }
  bool RenameFile(const std::string& from, const std::string& to) override;
  int64_t Read(int fd, void* buffer, size_t n) override;
  int64_t Write(int fd, const void* buffer, size_t n) override;
  bool SeekStart(int fd) override;
  int Close(int fd) override;
  void Unlink(const std::string& path) override;
  Presence Stamp(const std::string& path, FileStamp* stamp) override;
  bool ReplaceWholeFile(const std::string& path, const std::string& contents,
                   const std::string& modeFrom) override;
  std::string CurrentDirectory() override { return currentDirectory; }
  std::string ProgramPath() override { return programPath; }
  std::string WindowsDirectory() override { return windowsDirectory; }
  std::string SystemDirectory() override { return systemDirectory; }
  int64_t UtcOffsetNow() override { return utcOffset; }
  int DaylightBiasMinutes() override { return daylightBias; }
  LocalDateTime LocalNow() override { return localNow; }
  int UsableProcessors() override { return 1; }
  std::unique_ptr<NamedGuard> TakeGuard(const std::string& name, bool* alreadyHeld) override;
  bool GuardHeldElsewhere(const std::string& name) override;
  uint32_t StartProgram(const std::string& command, const std::string& lastArgument) override;
  std::unique_ptr<CheckRunComponent> CreateCheckRunComponent() override;
  bool JapaneseUser() override { return japanese; }
  void WriteStdout(const std::string& text) override { stdoutText += text; }

 private:
  // One file. Descriptors and names share it, so that a file renamed or unlinked while
  // open stays readable through its descriptor, as on a real file system.
  struct Node {
    std::string bytes;
    bool writable = true;
    uint64_t inode = 0;
    FileTime lastWrite = 0;
  };
  struct Descriptor {
    std::shared_ptr<Node> node;
    size_t position = 0;
    bool writing = false;
  };

  std::shared_ptr<Node> NewNode(std::string bytes, bool writable);
  Descriptor* Find(int fd);
  int Open(std::shared_ptr<Node> node, bool writing);

  std::map<std::string, std::shared_ptr<Node>> files_;
  std::map<int, Descriptor> descriptors_;
  int nextFd_ = 3;
  uint64_t nextInode_ = 1;
  unsigned nextTemp_ = 0;
  // The time every change is stamped with; it moves on by a second at each change, so
  // that a changed file never keeps its old stamp.
  FileTime clock_;
  // The guards this process holds; shared with the guard objects, which may outlive a
  // call but not the platform's users.
  std::shared_ptr<std::set<std::string>> heldGuards_ = std::make_shared<std::set<std::string>>();
};

}  // namespace talven::fuzzing
