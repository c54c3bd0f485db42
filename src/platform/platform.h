// The operating-system calls that the making and checking runs use.
//
// The logic of the tool sees only this interface. Each operating system implements it in a
// file of its own (posix_platform.cpp, win32_platform.cpp), chosen when the program is
// built; CreateNativePlatform makes the one of this build. Tests derive from PlatformWrapper
// to replace one call (the clock, a failing write, the Windows directory) while everything
// else still reaches the real system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace talven {

// A FILETIME as one number: 100-nanosecond intervals since 1601-01-01 00:00:00.
using FileTime = uint64_t;

// 100-nanosecond ticks in a second, and seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kFileTimeTicksPerSecond = 10000000;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;

// The FILETIME of a time counted from 1970-01-01 00:00:00 UTC:
// (seconds + 11644473600) * 10^7 + nanoseconds / 100. Returns false for a time before 1601.
inline bool UnixTimeToFileTime(int64_t seconds, int64_t nanoseconds, FileTime* time) {
  if (seconds < -kSecondsFrom1601To1970) return false;
  *time = static_cast<FileTime>(seconds + kSecondsFrom1601To1970) *
              static_cast<FileTime>(kFileTimeTicksPerSecond) +
          static_cast<FileTime>(nanoseconds / 100);
  return true;
}

// A calendar date and time, as the local clock shows it.
struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// What identifies one version of a file, so that a reader can tell whether the file it
// parsed earlier is still the same.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// What opening a file found out about it, from the one status query the open makes.
struct FileFacts {
  int64_t length = -1;     // bytes; -1 when unknown
  FileTime lastWrite = 0;  // valid only when timeKnown
  bool timeKnown = false;  // false for a time the FILETIME cannot hold (before 1601)
};

// Whether a file is there, as far as the file system can tell.
enum class Presence { kFound, kMissing, kFailed };

// A named guard held by this process. The guard is released when the object is destroyed
// (or when the process ends).
class NamedGuard {
 public:
  virtual ~NamedGuard() = default;
};

// The outside component that brackets every check. Its calls mirror the interface table
// the component library exports: Begin(access name, mode), End(), and the final release,
// which is the destruction of this object.
class CheckRunComponent {
 public:
  virtual ~CheckRunComponent() = default;
  // Returns the component's 32-bit status; a negative value is a failure.
  virtual int32_t Begin(const char* accessName, int32_t mode) = 0;
  virtual int32_t End() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- Files. Descriptors are plain ints; -1 means failure, like the C run-time calls
  // they stand for. Every descriptor is close-on-exec. OpenRead, Read and Close may be
  // called from several threads at once (a run measures files on worker threads); an
  // implementation keeps no state between them that such calls could race on.

  // Opens a regular file for reading, positioned at its start. A directory, or anything
  // else that cannot be read as a file, fails. Never blocks on a FIFO. Where facts is
  // given, it receives the file's length and last-write time as the open found them.
  virtual int OpenRead(const std::string& path, FileFacts* facts) = 0;
  // Starts the replacement of the file at path: creates a new, empty file under a name of
  // its own in the same directory and opens it write-only; *tempPath receives its name. The
  // name has a fixed length whatever the length of path's last component
  // (platform/replacement_name.h), so any final name the file system takes can be replaced.
  // The new file never carries set-user-id, set-group-id or sticky bits: it takes the
  // permission bits of the file it replaces when that is a regular file (not a link to
  // one) owned by the running user, else read and write as the umask allows (on Windows
  // the system's defaults).
  // Refuses (-1) when path names something that is not a regular file (a FIFO, a device,
  // a directory, also through a link), a file this process may not write, or a symbolic
  // link that the kernel's protected-symlinks rule guards (one of another user in a sticky
  // directory that others may write, unless that user owns the directory), so that such a
  // file is never replaced. A link to a regular file is itself replaced by the rename.
  // Before it makes its file it removes the temporary files that earlier replacements of
  // the same file left (a killed run): only those of this naming and of this user whose
  // process no longer runs. The new file takes the place of the old one only through
  // RenameFile, so an interrupted writer leaves the old file or none.
  virtual int CreateReplacement(const std::string& path, std::string* tempPath) = 0;
  // Makes what was written to a file durable (fsync; FlushFileBuffers on Windows), before
  // the file is renamed into place. Returns false on failure: the file is then not safely
  // written.
  virtual bool SyncFile(int fd) = 0;
  // Renames a file onto another name, replacing what was there, and makes the rename itself
  // durable where the system can (the directory is synced; on Windows the move is written
  // through). Returns false when the rename fails.
  virtual bool RenameFile(const std::string& from, const std::string& to) = 0;
  // One read of at most n bytes, retried on EINTR. Returns the count read (0 at the end
  // of the file) or -1.
  virtual int64_t Read(int fd, void* buffer, size_t n) = 0;
  // One write of at most n bytes, retried on EINTR. Returns the count written or -1.
  virtual int64_t Write(int fd, const void* buffer, size_t n) = 0;
  // Moves the position to offset 0. Returns false on failure.
  virtual bool SeekStart(int fd) = 0;
  virtual int Close(int fd) = 0;
  // Deletes a file; whether it succeeded is not reported.
  virtual void Unlink(const std::string& path) = 0;

  // --- Whole files: the settings file's version, and its copy.

  // Identifies the present version of a file: kFound with *stamp filled, kMissing when
  // nothing is there (or a directory on the way is missing), kFailed when the file system
  // could not answer.
  virtual Presence Stamp(const std::string& path, FileStamp* stamp) = 0;
  // Writes contents as the file at path through CreateReplacement, SyncFile and RenameFile,
  // so that it refuses what they refuse and replaces an existing file only once the new one
  // is complete. The new file's permission bits are those CreateReplacement gives, and never
  // more than those of modeFrom (a file that must exist; on Windows its read-only, hidden,
  // system and archive attributes are taken). A failure leaves the old file as it was.
  virtual bool ReplaceWholeFile(const std::string& path, const std::string& contents,
                                const std::string& modeFrom) = 0;

  // --- Paths and directories.

  // The process's current directory, or an empty text when it cannot be had.
  virtual std::string CurrentDirectory() = 0;
  // The full path of the running program's own executable.
  virtual std::string ProgramPath() = 0;
  // The directories that the "<Win>" and "<Win.Sys>" entry names stand for.
  virtual std::string WindowsDirectory() = 0;
  virtual std::string SystemDirectory() = 0;

  // --- Time.

  // Seconds east of UTC in force at this moment (daylight saving included).
  virtual int64_t UtcOffsetNow() = 0;
  // The difference, in minutes, between the zone's daylight and standard offsets in the
  // present year; 0 where the zone has no daylight saving.
  virtual int DaylightBiasMinutes() = 0;
  // The present local date and time.
  virtual LocalDateTime LocalNow() = 0;

  // --- Processors.

  // How many processors this process may run on (its affinity); at least 1.
  virtual int UsableProcessors() = 0;

  // --- Named guards.

  // Takes the guard of this name. *alreadyHeld is set when another process holds it; the
  // result is then empty. An empty result with *alreadyHeld false means the guard could
  // not be made at all.
  virtual std::unique_ptr<NamedGuard> TakeGuard(const std::string& name, bool* alreadyHeld) = 0;
  // True when another process holds the guard of this name; holds nothing afterwards.
  virtual bool GuardHeldElsewhere(const std::string& name) = 0;

  // --- Processes and the outside component.

  // Starts a program without waiting for it, with lastArgument (when not empty) as its last
  // argument. The command is split as a Windows command line is: blanks separate words,
  // double quotes group. On POSIX systems lastArgument is passed as one argument as it is,
  // blanks and quotes included; on Windows the program gets one command line, the command,
  // a blank and lastArgument, which the program splits itself. Returns 33 on success, else
  // a code below 32 (2 program not found, 3 path not found, 5 access denied, 11 not a
  // program, 0 anything else).
  virtual uint32_t StartProgram(const std::string& command, const std::string& lastArgument) = 0;
  // Creates the outside component that brackets a check; empty when it cannot be created.
  virtual std::unique_ptr<CheckRunComponent> CreateCheckRunComponent() = 0;

  // --- The user.

  // True when the user's language is Japanese.
  virtual bool JapaneseUser() = 0;
  // Writes text (UTF-8) to standard output and flushes it.
  virtual void WriteStdout(const std::string& text) = 0;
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
  // user's runtime directory, else a private folder talven-<uid> in guardFallbackBase, else
  // guardHome's private .talven-guards, else a fresh private folder in guardFallbackBase).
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

  int OpenRead(const std::string& path, FileFacts* facts) override {
    return target_.OpenRead(path, facts);
  }
  int CreateReplacement(const std::string& path, std::string* tempPath) override {
    return target_.CreateReplacement(path, tempPath);
  }
  bool SyncFile(int fd) override { return target_.SyncFile(fd); }
  bool RenameFile(const std::string& from, const std::string& to) override {
    return target_.RenameFile(from, to);
  }
  int64_t Read(int fd, void* buffer, size_t n) override { return target_.Read(fd, buffer, n); }
  int64_t Write(int fd, const void* buffer, size_t n) override {
    return target_.Write(fd, buffer, n);
  }
  bool SeekStart(int fd) override { return target_.SeekStart(fd); }
  int Close(int fd) override { return target_.Close(fd); }
  void Unlink(const std::string& path) override { target_.Unlink(path); }
  Presence Stamp(const std::string& path, FileStamp* stamp) override {
    return target_.Stamp(path, stamp);
  }
  bool ReplaceWholeFile(const std::string& path, const std::string& contents,
                        const std::string& modeFrom) override {
    return target_.ReplaceWholeFile(path, contents, modeFrom);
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
  bool GuardHeldElsewhere(const std::string& name) override {
    return target_.GuardHeldElsewhere(name);
  }
  uint32_t StartProgram(const std::string& command, const std::string& lastArgument) override {
    return target_.StartProgram(command, lastArgument);
  }
  std::unique_ptr<CheckRunComponent> CreateCheckRunComponent() override {
    return target_.CreateCheckRunComponent();
  }
  bool JapaneseUser() override { return target_.JapaneseUser(); }
  void WriteStdout(const std::string& text) override { target_.WriteStdout(text); }

 private:
  Platform& target_;
};

}  // namespace talven
