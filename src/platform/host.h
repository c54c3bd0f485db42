// The host a program runs on, apart from its files: time and zone, processors, named
// guards, processes, the user's language, standard output and error, and where the program
// and the system directories are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace talven {

// A calendar date and time, as the local clock shows it.
struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// A named guard held by this process. The guard is released when the object is destroyed
// (or when the process ends).
class NamedGuard {
 public:
  virtual ~NamedGuard() = default;
};

class Host {
 public:
  virtual ~Host() = default;

  // --- Paths.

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

  // --- Processes.

  // Starts a program without waiting for it, with lastArgument (when not empty) as its last
  // argument. The command is split as a Windows command line is: blanks separate words,
  // double quotes group. On POSIX systems lastArgument is passed as one argument as it is,
  // blanks and quotes included; on Windows the program gets one command line, the command,
  // a blank and lastArgument, which the program splits itself. Returns a value above 31 on
  // success, else a code below 32 (2 program not found, 3 path not found, 5 access denied,
  // 11 not a program, 0 anything else): on POSIX systems 33 or one of these codes, on
  // Windows the result of WinExec as it is.
  virtual uint32_t StartProgram(const std::string& command, const std::string& lastArgument) = 0;

  // --- The user.

  // True when the user's language is Japanese.
  virtual bool JapaneseUser() = 0;
  // Writes text, in the platform's text encoding (UTF-8 on POSIX systems, the ANSI code
  // page on Windows), to standard output and flushes it.
  virtual void WriteStdout(const std::string& text) = 0;
  // Standard output for UTF-8 text (the report viewer's). A console shows it as it shows any text;
  // a file or a pipe gets the UTF-8 bytes.
  virtual void WriteStdoutUtf8(const std::string& text) { WriteStdout(text); }
  // True when standard error is a terminal (a console on Windows), where a line can be
  // rewritten in place; false for a file, a pipe or none.
  virtual bool StderrIsTerminal() = 0;
  // Writes text in the platform's text encoding to standard error and flushes it.
  virtual void WriteStderr(const std::string& text) = 0;
};

// True when another process holds the guard of this name; holds nothing afterwards.
inline bool GuardHeldElsewhere(Host& host, const std::string& name) {
  bool held = false;
  std::unique_ptr<NamedGuard> probe = host.TakeGuard(name, &held);
  return held;
}

}  // namespace talven
