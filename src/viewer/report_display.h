// The report viewer's decisions, shared by the Qt and the Win32 viewer: a check-result file
// read, decoded and made readable, and what the viewer does with its arguments. Plain C++.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/platform.h"
#include "resources/string_table.h"
#include "text/display_width.h"

namespace talven {

// The largest file taken for a check result; a table of 65535 files at the widest names
// gives a report of under 20 MB.
constexpr size_t kMaxReportFile = 64u * 1024u * 1024u;

// Reads and decodes a check-result file into text for a person (UTF-8), as
// FormatReportForDisplay makes it. Returns false with a one-line reason in *error when the
// file cannot be read or is not a check result. failedOnly: as FormatReportForDisplay;
// failedDisplay, where given, receives the failed lines' text as well. The reason is in
// language, in the platform's text encoding.
bool LoadReportForDisplay(Platform& platform, const std::string& path, std::string* display,
                          std::string* error, bool failedOnly = false,
                          std::string* failedDisplay = nullptr,
                          Language language = Language::kEnglish);

// A report's text, as DecodeReport gives it, made readable (UTF-8).
//
// A report laid out as the checking run writes it, in English or Japanese, is decoded piece
// by piece: the fixed texts in the code page of their language, and each name (a file's
// stored name, the program's name and version) on its own, as UTF-8 where it is UTF-8
// (a name cut inside its last character at the column's end counts as UTF-8, the cut
// character left out), else as code page 932. The file lines are then padded so that their
// columns start at the name width in display columns rather than bytes; a name wider than
// the column pushes its columns right. An all-ASCII report comes out unchanged.
//
// failedOnly: of a laid-out report's file lines only those with a failed column are kept
// (the head, the rules and the total stay).
//
// Any other text is decoded whole, as UTF-8 where it is valid, else as code page 932.
std::string FormatReportForDisplay(const std::string& text, bool failedOnly = false);

// What talven-view says for --help, and on standard error when no file is named: the usage
// in language, then where the manual is, in the platform's text encoding.
std::string ViewUsage(Language language);

inline constexpr char kViewVersion[] = "talven-view " TALVEN_VERSION "\n";

// What talven-view does with its arguments ("[--print] [--failed] [--] <file words...>").
struct ViewPlan {
  enum class Action {
    kHelp,    // --help: the usage on standard output
    kUsage,   // no file named: the usage on standard error
    kPrint,   // the report on standard output
    kWindow,  // the report in a window
    kRefuse,  // the file cannot be shown: a line on standard error
  };
  Action action = Action::kUsage;
  std::string path;         // the file: the words after the options, joined by blanks
  bool failedOnly = false;  // --failed: report holds only the file lines that failed
  std::string report;       // kPrint, kWindow: the report for a person (UTF-8)
  // kPrint, kWindow: the report whole, and only its failed lines (a window switches).
  std::string fullReport;
  std::string failedReport;
  std::string refusal;      // kRefuse: "<path>: <reason>"
  bool refusalBox = false;  // kRefuse: also in a message box, for a person who started the
                            // viewer from a window and has no terminal to read
};

// How the viewer learns about the display; asked only where a window or a box is in
// question, since asking may wait for a remote display.
struct DisplayProbe {
  bool (*available)() = DisplayAvailable;
  bool (*visible)() = VisibleDisplayAvailable;
};

// Reads the arguments and the file and decides what to show where: the report on standard
// output with --print or where no display is available, else in a window; a refused file
// (missing, unreadable, not a check result) on standard error, and in a box too where a
// person can see one and --print was not asked for.
ViewPlan PlanView(Platform& platform, const std::vector<std::string>& arguments, const DisplayProbe& probe = {});

}  // namespace talven
