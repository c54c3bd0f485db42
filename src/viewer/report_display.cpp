#include "viewer/report_display.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>


#include "messages/messages.h"
#include "resources/error_code.h"
#include "settings/paths.h"
#include "text/text_encoding.h"
#include "platform/file_io.h"
#include "text/display_width.h"
#include "text/utf8.h"
#include "resources/string_table.h"
#include "verify/report.h"
#include "resources/string_ids.h"

namespace talven {
namespace {

std::string ViewText(Language language, int id, const std::string* insert = nullptr) {
  return FormatString(language, id, insert, kMaxStatusText).display;
}

// Why a file could not be opened or read, in the user's language.
std::string FailureText(Language language, const Status& status) {
  switch (status.kind()) {
    case Failure::kNotFound:
      return ViewText(language, kStrViewNotFound);
    case Failure::kDenied:
      return ViewText(language, kStrViewDenied);
    case Failure::kNotRegular:
      // The platform refuses a directory or a device as it refuses them in a run.
      return ViewText(language, kStrSummaryNotAFile);
    default:
      break;
  }
  if (status.code() == 0) return ViewText(language, kStrViewCannotOpen);
  // The number, and the system's own words for it.
  const std::string code = std::to_string(status.code()) + " (" + ErrorText(status.code()) + ")";
  return ViewText(language, kStrViewSystemError, &code);
}

bool ReadReportFile(Platform& platform, const std::string& path, std::string* bytes,
                    std::string* error, Language language) {
  FileFacts facts;
  std::unique_ptr<File> file;
  if (Status opened = platform.OpenRead(path, &file, &facts); !opened.ok()) {
    *error = FailureText(language, opened);
    return false;
  }
  if (facts.length < 0 || static_cast<uint64_t>(facts.length) > kMaxReportFile) {
    const std::string length = std::to_string(facts.length);
    *error = ViewText(language, kStrViewTooLarge, &length);
    return false;
  }
  Status read = ReadToEnd(*file, path, bytes, kMaxReportFile);
  if (!read.ok()) {
    *error = bytes->size() > kMaxReportFile ? ViewText(language, kStrViewGrewTooLarge)
                                             : FailureText(language, read);
  }
  return read.ok();
}

// A text that is not laid out as a report, decoded whole: UTF-8 where it is valid, else
// the code page of the system that wrote it (LegacyNameToUtf8).
std::string DecodeWhole(const std::string& text) {
  return IsValidUtf8(text) ? text : LegacyNameToUtf8(text);
}

// Where the last character of the bytes starts when it is cut short (a lead byte followed by
// fewer continuation bytes than it announces); npos when it is not.
size_t CutCharacterStart(std::string_view bytes) {
  size_t continuations = 0;
  size_t i = bytes.size();
  while (i > 0 && continuations < 3 && (static_cast<unsigned char>(bytes[i - 1]) & 0xC0) == 0x80) {
    --i;
    ++continuations;
  }
  if (i == 0) return std::string_view::npos;
  return DecodeUtf8Character(bytes.substr(i - 1)).truncated ? i - 1 : std::string_view::npos;
}

// A name as the settings file held it: UTF-8 where it is UTF-8, else the code page of the
// system that wrote it (LegacyNameToUtf8). The
// check table keeps a file name cut at the column's width, and the program's name and
// version are read into small buffers; either cut can split a UTF-8 character, and such a
// name is still UTF-8, shown without the cut character.
std::string DecodeName(std::string_view bytes) {
  std::string name(bytes);
  if (IsValidUtf8(name)) return name;
  size_t cut = CutCharacterStart(bytes);
  if (cut != std::string_view::npos && cut > 0) {
    std::string whole(bytes.substr(0, cut));
    if (IsValidUtf8(whole)) return whole;
  }
  return LegacyNameToUtf8(name);
}

// One language's fixed texts of a report, as the string table holds them.
struct ReportTexts {
  explicit ReportTexts(Language language);

  Language language;
  std::string title;         // with its empty line
  std::string programLabel;  // each label with its " : "
  std::string versionLabel;
  std::string dateLabel;
  std::string totalLabel;
  std::string rule;  // the lines without their line feeds, for the narrowest name column
  std::string head;
  std::string columns[2];           // the first two columns: pass, fail
  std::string lastColumns[2];       // the third, without its line feed
  std::vector<std::string> totals;  // what the total line can say: pass, fail, an error
  // What the name column of a file added to a walked folder begins with ("Added: ").
  std::string addedLabel;
  // The columns as UTF-8, decoded once for all the file lines.
  std::string shownColumns[2];
  std::string shownLastColumns[2];

  // Fixed text of this language as UTF-8.
  std::string Decode(std::string_view bytes) const {
    std::string text(bytes);
    return language == Language::kJapanese ? Cp932ToUtf8(text) : text;
  }
};

std::string Text(Language language, int id) {
  const char* text = LoadText(language, id);
  return text != nullptr ? text : "";
}

std::string Line(Language language, int id) {
  std::string text = Text(language, id);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

ReportTexts::ReportTexts(Language lang)
    : language(lang),
      title(Text(lang, kStrReportTitle)),
      programLabel(Text(lang, kStrReportProgram)),
      versionLabel(Text(lang, kStrReportVersion)),
      dateLabel(Text(lang, kStrReportDate)),
      totalLabel(Text(lang, kStrReportTotal)),
      rule(Line(lang, kStrReportRule)),
      head(Line(lang, kStrReportHead)),
      columns{Text(lang, kStrColumnPass), Text(lang, kStrColumnFail)},
      lastColumns{Line(lang, kStrLastColumnPass), Line(lang, kStrLastColumnFail)},
      totals{Text(lang, kStrTotalPass), Text(lang, kStrTotalFail)} {
  addedLabel = Text(lang, kStrSummaryAdded);
  addedLabel.resize(std::min(addedLabel.size(), addedLabel.find("%s")));
  for (int code = kErrOpenCheckTable; code <= kErrCreateIni; ++code) {
    totals.push_back(Text(lang, kStrErrorBase + code));
  }
  for (int i = 0; i < 2; ++i) {
    shownColumns[i] = Decode(columns[i]);
    shownLastColumns[i] = Decode(lastColumns[i]);
  }
}

// Takes one of the texts off the end of rest: its index, or -1 when rest ends in none.
int TakeTail(std::string_view& rest, const std::string (&texts)[2]) {
  for (int i = 0; i < 2; ++i) {
    if (!texts[i].empty() && rest.ends_with(texts[i])) {
      rest.remove_suffix(texts[i].size());
      return i;
    }
  }
  return -1;
}

// "<label><value>" with the value decoded as a name.
bool FormatLabelled(std::string_view line, const std::string& label, const ReportTexts& texts,
                    std::string* out) {
  if (label.empty() || !line.starts_with(label)) return false;
  *out += texts.Decode(label) + DecodeName(line.substr(label.size())) + "\n";
  return true;
}

// A file line: the stored name padded to the name width, then the three columns. The name
// is decoded and padded again to the width in display columns.
// failedOnly: a line whose three columns pass is left out (it is still a file line).
bool FormatFileLine(std::string_view line, size_t nameWidth, const ReportTexts& texts,
                    bool failedOnly, std::string* out) {
  std::string_view name = line;
  int third = TakeTail(name, texts.lastColumns);
  int second = third < 0 ? -1 : TakeTail(name, texts.columns);
  int first = second < 0 ? -1 : TakeTail(name, texts.columns);
  if (first < 0) return false;
  if (failedOnly && first == 0 && second == 0 && third == 0) return true;
  // Within the column the trailing blanks are the padding (or look just like it); a longer
  // name was not padded and keeps its own.
  if (name.size() <= nameWidth) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  }
  // The label of an added file is a fixed text of the language, its name a name.
  std::string decoded;
  if (!texts.addedLabel.empty() && name.starts_with(texts.addedLabel)) {
    decoded = texts.Decode(texts.addedLabel) + DecodeName(name.substr(texts.addedLabel.size()));
  } else {
    decoded = DecodeName(name);
  }
  int width = DisplayWidth(decoded);
  if (static_cast<size_t>(width) < nameWidth) {
    decoded.append(nameWidth - static_cast<size_t>(width), ' ');
  }
  *out += decoded + texts.shownColumns[first] + texts.shownColumns[second] +
          texts.shownLastColumns[third] + "\n";
  return true;
}

// The report as the checking run lays it out in one language, or false (with *out
// unspecified) where the text is laid out otherwise:
//   title, empty line, program name, version, check date, rule, column head,
//   a line per file, rule, total
bool FormatLaidOutReport(const std::string& text, const ReportTexts& texts, bool failedOnly,
                         std::string* out) {
  std::string_view rest = text;
  // Lines follow the title, the last one ending in a line feed.
  if (texts.title.empty() || rest.size() <= texts.title.size() ||
      !rest.starts_with(texts.title) || !rest.ends_with('\n')) {
    return false;
  }
  out->assign(texts.Decode(texts.title));
  rest.remove_prefix(texts.title.size());
  rest.remove_suffix(1);
  std::vector<std::string_view> lines;
  size_t end = rest.find('\n');
  while (end != std::string_view::npos) {
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
    end = rest.find('\n');
  }
  lines.push_back(rest);
  constexpr size_t kFixedLines = 7;  // all but the file lines
  if (lines.size() < kFixedLines) return false;
  if (!FormatLabelled(lines[0], texts.programLabel, texts, out) ||
      !FormatLabelled(lines[1], texts.versionLabel, texts, out) ||
      !FormatLabelled(lines[2], texts.dateLabel, texts, out)) {
    return false;
  }
  // The rule gives the name width: it is widened by as many dashes as the column is.
  std::string_view rule = lines[3];
  if (texts.rule.size() < kReportNameColumn || rule.size() < texts.rule.size()) return false;
  size_t nameWidth = kReportNameColumn + (rule.size() - texts.rule.size());
  if (nameWidth > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
      rule != WidenReportLine(texts.rule, static_cast<int32_t>(nameWidth), '-') ||
      lines[4] != WidenReportLine(texts.head, static_cast<int32_t>(nameWidth), ' ')) {
    return false;
  }
  *out += texts.Decode(rule) + "\n" + texts.Decode(lines[4]) + "\n";
  size_t last = lines.size() - 1;
  for (size_t i = kFixedLines - 2; i < last - 1; ++i) {
    if (!FormatFileLine(lines[i], nameWidth, texts, failedOnly, out)) return false;
  }
  if (lines[last - 1] != rule || !lines[last].starts_with(texts.totalLabel)) return false;
  *out += texts.Decode(rule) + "\n" + texts.Decode(texts.totalLabel);
  std::string_view total = lines[last].substr(texts.totalLabel.size());
  bool fixed = std::find(texts.totals.begin(), texts.totals.end(), total) != texts.totals.end();
  *out += (fixed ? texts.Decode(total) : DecodeName(total)) + "\n";
  return true;
}

}  // namespace

bool LoadReportForDisplay(Platform& platform, const std::string& path, std::string* display,
                          std::string* error, bool failedOnly, std::string* failedDisplay,
                          Language language) {
  std::string bytes;
  if (!ReadReportFile(platform, path, &bytes, error, language)) return false;
  std::string text;
  if (!DecodeReport(bytes, &text, error, language)) return false;
  *display = FormatReportForDisplay(text, failedOnly);
  if (failedDisplay != nullptr) *failedDisplay = FormatReportForDisplay(text, true);
  return true;
}

std::string FormatReportForDisplay(const std::string& text, bool failedOnly) {
  for (Language language : {Language::kEnglish, Language::kJapanese}) {
    std::string display;
    if (FormatLaidOutReport(text, ReportTexts(language), failedOnly, &display)) return display;
  }
  return DecodeWhole(text);
}

ViewPlan PlanView(Platform& platform, const std::vector<std::string>& arguments, const DisplayProbe& probe) {
  ViewPlan plan;
  bool print = false;
  size_t first = 0;
  // Options come first; "--" ends them, so a file may be named "--print".
  for (; first < arguments.size(); ++first) {
    if (arguments[first] == "--print") {
      print = true;
    } else if (arguments[first] == "--failed") {
      plan.failedOnly = true;
    } else if (arguments[first] == "--help") {
      plan.action = ViewPlan::Action::kHelp;
      return plan;
    } else if (arguments[first] == "--") {
      ++first;
      break;
    } else {
      break;
    }
  }
  // The words after the options are one file name, so that an unquoted path with blanks
  // arrives whole.
  for (size_t i = first; i < arguments.size(); ++i) {
    if (i > first) plan.path += ' ';
    plan.path += arguments[i];
  }
  if (plan.path.empty()) {
    plan.action = ViewPlan::Action::kUsage;
    return plan;
  }
  std::string error;
  const Language language = platform.JapaneseUser() ? Language::kJapanese : Language::kEnglish;
  if (!LoadReportForDisplay(platform, plan.path, &plan.fullReport, &error, false,
                            &plan.failedReport, language)) {
    plan.action = ViewPlan::Action::kRefuse;
    plan.refusal = plan.path + ": " + error;
    plan.refusalBox = !print && probe.visible();
    return plan;
  }
  plan.report = plan.failedOnly ? plan.failedReport : plan.fullReport;
  plan.action = print || !probe.available() ? ViewPlan::Action::kPrint : ViewPlan::Action::kWindow;
  return plan;
}

std::string ViewUsage(Language language) {
  // Windows has no manual pages: the manual is a text file beside the program.
  const int manual =
      kNativePathStyle == PathStyle::kWindows ? kStrViewUsageManualText : kStrViewUsageManual;
  return ToDisplay(language, LoadMessage(language, kStrViewUsage, std::string::npos) +
                                 LoadMessage(language, manual));
}

}  // namespace talven
