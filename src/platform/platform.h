// The operating-system calls that the making and checking runs use: the file system, the
// host and the component loader, handed out by one object.
//
// The logic of the tool sees only these interfaces. Each operating system implements them in
// a file of its own (posix_platform.cpp, win32_platform.cpp), chosen when the program is
// built; CreateNativePlatform makes the one of this build. Tests derive from PlatformWrapper
// to replace one call (the clock, a failing write, the Windows directory) while everything
// else still reaches the real system.
#pragma once

#include <memory>
#include <string>

#include "platform/component_loader.h"
#include "platform/file_system.h"
#include "platform/file_tree.h"
#include "platform/host.h"

namespace talven {

// What a run is handed: the file system, the host and the component loader of one program.
// A caller that needs only one of them takes that one.
class Platform : public FileSystem, public Host, public ComponentLoader {
 public:
  FileSystem& files() { return *this; }
  Host& host() { return *this; }
  ComponentLoader& components() { return *this; }

  // The reader through which a check walks the folders the list was made from ([Folders]),
  // to find files added there; nullptr where this build has no reader of folders, and a
  // check of such a section stops with an error (never a pass).
  virtual DirectoryReader* Folders() { return nullptr; }
};

// What the native platform of a program needs to be told.
struct NativePlatformOptions {
  // The directories that "<Win>" and "<Win.Sys>" stand for; empty: the system's own (on
  // Linux /etc and /usr/lib).
  std::string windowsDirectory;
  std::string systemDirectory;
  // The one place the outside component is loaded from. Fixed when the program is built;
  // never looked up in the current directory or a search path.
  std::string componentLibrary;
  // Where the named guards live; empty: the system's own place for them (on Linux the
  // user's runtime directory XDG_RUNTIME_DIR when it is a folder of this user with mode 0700,
  // else a private folder talven-<uid> in guardFallbackBase, else guardHome's private
  // .talven-guards, else a fresh private folder in guardFallbackBase).
  std::string guardDirectory;
  // POSIX: the folder of the fallback guard folders (empty: /tmp), and the user's home
  // (empty: the home of the running user in the password database). Tests set them.
  std::string guardFallbackBase;
  std::string guardHome;
};

// The platform of the operating system this program was built for.
std::unique_ptr<Platform> CreateNativePlatform(const NativePlatformOptions& options = {});

// Forwards every call to another platform. A test derives from it and overrides the one
// call it wants to control.
class PlatformWrapper : public Platform {
 public:
  explicit PlatformWrapper(Platform& target) : target_(target) {}

  Status OpenRead(const std::string& path, std::unique_ptr<File>* file,
                  FileFacts* facts) override {
    return target_.OpenRead(path, file, facts);
  }
  std::unique_ptr<ReadAhead> StartReadAhead(int depth) override {
    return target_.StartReadAhead(depth);
  }
  using FileSystem::CreateReplacement;
  Status CreateReplacement(const std::string& path, const std::string& modeFrom,
                           std::unique_ptr<File>* file, std::string* tempPath) override {
    return target_.CreateReplacement(path, modeFrom, file, tempPath);
  }
  Status RenameFile(const std::string& from, const std::string& to) override {
    return target_.RenameFile(from, to);
  }
  Status LinkFile(const std::string& from, const std::string& to) override {
    return target_.LinkFile(from, to);
  }
  Status Unlink(const std::string& path) override { return target_.Unlink(path); }
  Status Describe(const std::string& path, PathType* type, std::string* target) override {
    return target_.Describe(path, type, target);
  }
  Presence Stamp(const std::string& path, FileStamp* stamp) override {
    return target_.Stamp(path, stamp);
  }
  PlaceCheck CheckPlace(const std::string& path, PlaceUse use) override {
    return target_.CheckPlace(path, use);
  }
  std::string CurrentDirectory() override { return target_.CurrentDirectory(); }
  std::string ProgramPath() override { return target_.ProgramPath(); }
  std::string WindowsDirectory() override { return target_.WindowsDirectory(); }
  std::string SystemDirectory() override { return target_.SystemDirectory(); }
  int64_t UtcOffsetNow() override { return target_.UtcOffsetNow(); }
  int DaylightBiasMinutes() override { return target_.DaylightBiasMinutes(); }
  LocalDateTime LocalNow() override { return target_.LocalNow(); }
  int UsableProcessors() override { return target_.UsableProcessors(); }
  std::unique_ptr<NamedGuard> TakeGuard(const std::string& name, bool* alreadyHeld) override {
    return target_.TakeGuard(name, alreadyHeld);
  }
  uint32_t StartProgram(const std::string& command, const std::string& lastArgument) override {
    return target_.StartProgram(command, lastArgument);
  }
  std::unique_ptr<CheckRunComponent> CreateCheckRunComponent() override {
    return target_.CreateCheckRunComponent();
  }
  bool JapaneseUser() override { return target_.JapaneseUser(); }
  void WriteStdout(const std::string& text) override { target_.WriteStdout(text); }
  void WriteStderr(const std::string& text) override { target_.WriteStderr(text); }
  void WriteStdoutUtf8(const std::string& text) override { target_.WriteStdoutUtf8(text); }
  bool StderrIsTerminal() override { return target_.StderrIsTerminal(); }
  DirectoryReader* Folders() override { return target_.Folders(); }

 private:
  Platform& target_;
};

}  // namespace talven
