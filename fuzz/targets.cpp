#include "targets.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "checktable/check_table.h"
#include "memory_platform.h"
#include "platform/coding.h"
#include "settings/paths.h"
#include "settings/profile.h"
#include "config/run_config.h"
#include "verify/report.h"

namespace talven::fuzzing {
namespace {

using testing::MemoryPlatform;

[[noreturn]] void Broken(const char* what, const char* file, int line) {
  throw InvariantBroken(std::string(file) + ":" + std::to_string(line) + ": " + what);
}

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : Broken(#condition, __FILE__, __LINE__))

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// ASCII case folding, the only folding the settings names know.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// --- The settings reader.

// The settings file the settings target reads as a run's values: a full path under the
// rules of the system the targets are built for.
constexpr bool kWindowsPaths = kNativePathStyle == PathStyle::kWindows;
constexpr const char* kSettingsPath =
    kWindowsPaths ? "C:\\srv\\check\\talven.ini" : "/srv/check/talven.ini";
constexpr const char* kSettingsDirectory = kWindowsPaths ? "C:\\srv\\check\\" : "/srv/check/";

// The entries worth looking up: those the tool reads, and those the input spells, each key
// under the section header before it (found by a rough split of the lines, so that the
// lookups also hit the entries a mutated input holds). A bounded number keeps a run fast.
struct Entry {
  std::string section;
  std::string key;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> CandidateEntries(const std::string& text) {
  std::vector<Entry> entries = {
      {"File", "Result"},          {"File", "CheckTbl"}, {"File", "CheckTblIni"},
      {"File", "FilenameLength"},  {"Mode", "MakeTbl"},  {"Mode", "LocalFileTime"},
      {"CheckFiles", "MaxNumber"}, {"CheckFiles", "1"},  {"Program", "Name"},
      {"Program", "Version"},      {"CheckSum", "Band"}};
  constexpr size_t kLimit = 64;
  std::string section;
  size_t pos = 0;
  while (pos < text.size() && entries.size() < kLimit) {
    size_t lf = text.find('\n', pos);
    size_t end = lf == std::string::npos ? text.size() : lf;
    std::string line = TrimBlanks(text.substr(pos, end - pos));
    pos = end + 1;
    if (!line.empty() && line[0] == '[') {
      size_t close = line.find(']');
      section = TrimBlanks(line.substr(1, close == std::string::npos ? close : close - 1));
    } else if (size_t eq = line.find('='); eq != std::string::npos) {
      Entry entry{section, TrimBlanks(line.substr(0, eq))};
      if (std::find(entries.begin(), entries.end(), entry) == entries.end()) {
        entries.push_back(entry);
      }
    }
  }
  return entries;
}

// ParseProfileInt against a plain reading of its rule: an optional minus sign, then the
// decimal digits at the start, saturated to the 32-bit range.
int32_t ExpectedInt(const std::string& value) {
  size_t i = 0;
  bool negative = !value.empty() && value[0] == '-';
  if (negative) ++i;
  while (i < value.size() && value[i] == '0') ++i;
  size_t first = i;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i;
  if (i - first > 10) return negative ? INT32_MIN : INT32_MAX;
  int64_t n = 0;
  for (size_t d = first; d < i; ++d) n = n * 10 + (value[d] - '0');
  if (negative) return n > -static_cast<int64_t>(INT32_MIN) ? INT32_MIN : static_cast<int32_t>(-n);
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

void CheckTrimmed(const std::string& text) {
  std::string trimmed = TrimBlanks(text);
  FUZZ_CHECK(trimmed.empty() || (!IsBlank(trimmed.front()) && !IsBlank(trimmed.back())));
  FUZZ_CHECK(text.find(trimmed) != std::string::npos);
  FUZZ_CHECK(TrimBlanks(trimmed) == trimmed);
}

// CopyProfileText into a heap buffer of exactly bufferSize bytes, so that a write past
// its end is caught by the address sanitizer.
void CheckCopy(const std::string& value, size_t bufferSize) {
  constexpr char kUntouched = '\x5a';
  std::unique_ptr<char[]> buffer(new char[bufferSize == 0 ? 1 : bufferSize]);
  std::memset(buffer.get(), kUntouched, bufferSize == 0 ? 1 : bufferSize);
  size_t stored = CopyProfileText(value, std::span<char>(buffer.get(), bufferSize));
  if (bufferSize == 0) {
    FUZZ_CHECK(stored == 0 && buffer[0] == kUntouched);
    return;
  }
  FUZZ_CHECK(stored == std::min(value.size(), bufferSize - 1));
  FUZZ_CHECK(std::memcmp(buffer.get(), value.data(), stored) == 0);
  FUZZ_CHECK(buffer[stored] == '\0');
  for (size_t i = stored + 1; i < bufferSize; ++i) FUZZ_CHECK(buffer[i] == kUntouched);
}

void CheckValue(const std::string& value) {
  int32_t number = ParseProfileInt(value);
  FUZZ_CHECK(number == ExpectedInt(value));
  FUZZ_CHECK(ParseProfileInt(std::to_string(number)) == number);
  CheckTrimmed(value);
  for (size_t size : {size_t{0}, size_t{1}, size_t{2}, value.size() % 7 + 1, value.size() + 1}) {
    CheckCopy(value, size);
  }
}

// Whether the stripped copy may have lost this key: the deleted keys and the deleted
// section, in any case.
bool DeletedByStrip(const std::string& section, const std::string& key) {
  const std::string s = Lower(section), k = Lower(key);
  return s == "checkfiles" || (s == "mode" && k == "maketbl") ||
         (s == "file" && k == "checktblini");
}

// Whether copy is text with some of its whole lines (each with its line feed) left out,
// the byte-order mark staying in front.
bool WholeLinesOf(const std::string& text, const std::string& copy) {
  static const std::string kMark = "\xEF\xBB\xBF";
  size_t t = 0, c = 0;
  if (text.compare(0, kMark.size(), kMark) == 0) {
    if (copy.compare(0, kMark.size(), kMark) != 0) return false;
    t = c = kMark.size();
  }
  while (c < copy.size()) {
    // The copy's next line must be one of the text's next lines.
    size_t lf = copy.find('\n', c);
    const size_t length = (lf == std::string::npos ? copy.size() : lf + 1) - c;
    for (;;) {
      if (t >= text.size()) return false;
      size_t tf = text.find('\n', t);
      const size_t textLength = (tf == std::string::npos ? text.size() : tf + 1) - t;
      t += textLength;
      if (textLength == length && text.compare(t - textLength, length, copy, c, length) == 0) {
        break;
      }
    }
    c += length;
  }
  return true;
}

void CheckStrip(const std::string& text, const ProfileFile& profile,
                const std::vector<Entry>& entries) {
  const std::string copy = StripSettingsCopy(text);
  FUZZ_CHECK(WholeLinesOf(text, copy));
  FUZZ_CHECK(StripSettingsCopy(copy) == copy);
  ProfileFile stripped(copy);
  FUZZ_CHECK(stripped.Find("Mode", "MakeTbl") == nullptr);
  FUZZ_CHECK(stripped.Find("File", "CheckTblIni") == nullptr);
  for (const Entry& entry : entries) {
    const std::string* before = profile.Find(entry.section, entry.key);
    const std::string* after = stripped.Find(entry.section, entry.key);
    if (DeletedByStrip(entry.section, entry.key)) {
      FUZZ_CHECK(after == nullptr);
      continue;
    }
    // Every other entry reads the same before and after.
    FUZZ_CHECK((before == nullptr) == (after == nullptr));
    FUZZ_CHECK(before == nullptr || *before == *after);
  }
  FUZZ_CHECK(stripped.TakeNumberedValues("CheckFiles").empty());
}

void CheckNumberedKeys(const std::string& text, const ProfileFile& profile) {
  // Every number TakeNumberedValues gives is a key with that value, in rising order, and the
  // numbers between two of them have no value.
  ProfileFile taken(text);
  int64_t from = 1;
  // The first line the numbered keys never take is a key as it was written: one that reads
  // as a number but is spelt otherwise, or a number that an earlier line gives (and Find
  // reads that line).
  const ProfileFile::StrayKey stray = taken.FirstStrayKey("CheckFiles");
  using Stray = ProfileFile::StrayKey::Kind;
  FUZZ_CHECK(stray.kind == Stray::kNone ? stray.key.empty()
                                         : !stray.key.empty() || stray.kind == Stray::kRepeatedSection);
  if (stray.kind == Stray::kNotANumber) {
    const long long n = std::strtoll(stray.key.c_str(), nullptr, 10);
    FUZZ_CHECK(std::to_string(n) != stray.key || n < 1 || n > INT32_MAX);
  }
  if (stray.kind == Stray::kRepeatedNumber) {
    FUZZ_CHECK(profile.Find("CheckFiles", stray.key) != nullptr);
  }
  for (const auto& [number, line, value] : taken.TakeNumberedValues("CheckFiles")) {
    FUZZ_CHECK(number >= from);
    const std::string* found = profile.Find("CheckFiles", std::to_string(number));
    FUZZ_CHECK(found != nullptr && !found->empty() && *found == value);
    for (int64_t gap = from; gap < number && gap < from + 16; ++gap) {
      const std::string* missing = profile.Find("CheckFiles", std::to_string(gap));
      FUZZ_CHECK(missing == nullptr || missing->empty());
    }
    if (number == INT32_MAX) break;
    from = number + 1;
  }
}

// The same bytes read as a run's values: LoadRunConfig agrees with the file as its bytes
// parse (UTF-16 after a byte-order mark is decoded first). Bytes that cannot be read as
// text (UTF-16 that does not decode) make a failed read with the defaults and no list,
// never an empty list read as found.
void CheckThroughConfig(const std::string& text) {
  ProfileFile profile;
  const bool readable = ParseSettingsBytes(text, &profile);
  FUZZ_CHECK(readable || IsUtf16SettingsText(text));
  MemoryPlatform platform;
  platform.PutFile(kSettingsPath, text);
  const RunConfig s = LoadRunConfig(platform, Language::kEnglish, kSettingsPath);
  FUZZ_CHECK(s.settingsPath == kSettingsPath && s.settingsDirectory == kSettingsDirectory);
  if (readable) {
    FUZZ_CHECK(s.settings == Presence::kFound && !s.unreadValues && s.settingsText == text);
    // A list with a key it never reads starts no run; any other readable file does.
    FUZZ_CHECK(SettingsFileStatus(s) ==
               (s.digest == DigestSetting::kUnknown                ? kErrSettingsFile
                : s.unreadKey.kind == UnreadListKey::Kind::kNone ? kOk
                                                                 : kErrUnreadListKey));
    FUZZ_CHECK(s.unreadKey.kind != UnreadListKey::Kind::kAfterEnd ||
               (s.maxNumber == 0 && s.unreadKey.listEnd == static_cast<int32_t>(s.entries.size())));
  } else {
    FUZZ_CHECK(s.settings == Presence::kFailed && s.unreadValues && s.settingsText.empty());
    FUZZ_CHECK(s.entries.empty() && SettingsFileStatus(s) == kErrSettingsFile);
  }
  FUZZ_CHECK(s.format.nameWidth >= kMinNameWidth && s.format.nameWidth <= kMaxNameWidth);
  FUZZ_CHECK(s.maxNumber >= 0);
  for (const std::string* path : {&s.tablePath, &s.resultPath}) {
    FUZZ_CHECK(path->size() <= kMaxPath);
    FUZZ_CHECK(path->empty() ||
               path->compare(0, s.settingsDirectory.size(), s.settingsDirectory) == 0);
  }
  const std::string* local = profile.Find("Mode", "LocalFileTime");
  FUZZ_CHECK(s.localFileTime == ((local != nullptr ? ParseProfileInt(*local) : 1) == 1));
  const std::string* band = profile.Find("CheckSum", "Band");
  FUZZ_CHECK(s.format.blockSize ==
             static_cast<int16_t>(static_cast<uint16_t>(band != nullptr ? ParseProfileInt(*band)
                                                                         : 1024)));
  // Every listed name is a numbered key's value, in rising order of the numbers.
  for (const std::string& name : s.entries) FUZZ_CHECK(!name.empty());
  if (s.maxNumber == 0) {
    for (size_t i = 0; i < s.entries.size() && i < 64; ++i) {
      const std::string* value = profile.Find("CheckFiles", std::to_string(i + 1));
      FUZZ_CHECK(value != nullptr && *value == s.entries[i]);
    }
  }
  FUZZ_CHECK(platform.OpenFiles() == 0);
}

// --- The check-table reader.

constexpr const char* kTablePath =
    kWindowsPaths ? "C:\\srv\\check\\talven.tbl" : "/srv/check/talven.tbl";

}  // namespace

int FuzzSettings(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ProfileFile profile(text);
  const std::vector<Entry> entries = CandidateEntries(text);
  CheckTrimmed(text);
  for (const Entry& entry : entries) {
    const std::string* value = profile.Find(entry.section, entry.key);
    // Names match without regard to case: both spellings find the one entry.
    FUZZ_CHECK(profile.Find(Upper(entry.section), Upper(entry.key)) == value);
    if (value != nullptr) CheckValue(*value);
  }
  CheckNumberedKeys(text, profile);
  CheckStrip(text, profile, entries);
  CheckThroughConfig(text);
  return 0;
}

int FuzzCheckTable(const uint8_t* data, size_t size) {
  MemoryPlatform platform;
  int32_t width = 40;
  std::string table;
  if (size > 0) {
    width = kMinNameWidth + data[0] % (kMaxNameWidth - kMinNameWidth + 1);
    table.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    platform.PutFile(kTablePath, table);
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(table.data());

  {
    TableReader reader(platform, kTablePath, width);
    ErrorCode code = reader.Open();
    if (code != kOk) {
      // Only a missing table or one shorter than its header cannot be opened.
      FUZZ_CHECK(code == kErrOpenCheckTable);
      FUZZ_CHECK(size == 0 || table.size() < kTableHeaderBytes);
      FUZZ_CHECK(!reader.open() && platform.OpenFiles() == 0);
      return 0;
    }
    FUZZ_CHECK(table.size() >= kTableHeaderBytes && reader.open());
    FUZZ_CHECK(reader.header().count == DecodeFixed16(bytes));
    FUZZ_CHECK(reader.header().blockSize == static_cast<int16_t>(DecodeFixed16(bytes + 2)));

    const size_t length = reader.format().RecordLength();
    const int count = static_cast<int16_t>(reader.header().count);
    size_t offset = kTableHeaderBytes;
    for (int i = 0; i < count; ++i) {
      Fingerprint record;
      code = reader.Next(&record);
      FUZZ_CHECK(code == kOk || code == kErrNoMemory || code == kErrGetCheckTableInfo);
      const bool fixedInTable = offset + length <= table.size();
      const uint16_t blocks = fixedInTable ? DecodeFixed16(bytes + offset + 12) : 0;
      if (code != kOk) {
        // A record is unreadable only where the table ends before it does, and a failed
        // read leaves no sums behind.
        FUZZ_CHECK(code != kErrGetCheckTableInfo || offset + length + blocks > table.size());
        FUZZ_CHECK(record.sums.empty());
        break;
      }
      // A record read whole: its fields are the table's bytes, and its sums are the
      // blockCount bytes after the name; encoding it again gives the same bytes.
      FUZZ_CHECK(fixedInTable && offset + length + blocks <= table.size());
      FUZZ_CHECK(record.size == static_cast<int32_t>(DecodeFixed32(bytes + offset)));
      FUZZ_CHECK(record.lastWrite ==
                 (DecodeFixed32(bytes + offset + 4) |
                  static_cast<FileTime>(DecodeFixed32(bytes + offset + 8)) << 32));
      FUZZ_CHECK(record.BlockCount() == blocks);
      FUZZ_CHECK(blocks == 0 || std::memcmp(record.sums.data(), bytes + offset + length, blocks) == 0);
      std::string again;
      EncodeRecord(record, reader.format(), &again);
      FUZZ_CHECK(again == table.substr(offset, length + blocks));
      FUZZ_CHECK(std::memchr(record.name.data(), '\0', record.name.size()) != nullptr);
      // The stored name is the table's bytes, and resolving it never rewrites it.
      std::string path;
      ResolveStoredName(platform, kSettingsDirectory, record.Name(), path);
      FUZZ_CHECK(std::memcmp(record.name.data(), bytes + offset + 14, length - 14) == 0);
      FUZZ_CHECK(path.find('\0') == std::string::npos);
      FUZZ_CHECK(path.size() <= kMaxPath);
      offset += length + blocks;
    }
  }
  FUZZ_CHECK(platform.OpenFiles() == 0);
  // Reading never changes the table.
  FUZZ_CHECK(platform.FileBytes(kTablePath) == table);
  return 0;
}

int FuzzReport(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string text, error;
  const bool decoded = DecodeReport(bytes, &text, &error);
  const bool wellFormed =
      size >= kReportHeaderBytes && static_cast<uint64_t>(DecodeFixed32(data)) + 15 == size;
  FUZZ_CHECK(decoded == wellFormed);
  if (!decoded) {
    FUZZ_CHECK(!error.empty());
  } else {
    FUZZ_CHECK(text.size() + kReportHeaderBytes == size);
    // With the input's own header words the encoder gives back every byte; with the
    // words a new report has, every byte but those words.
    ReportBuffer same;
    same.text = text;
        for (size_t i = 0; i < 3; ++i) same.headerWords[i] = DecodeFixed32(data + 4 + 4 * i);
    FUZZ_CHECK(EncodeReport(same) == bytes);
    ReportBuffer fresh;
    fresh.text = text;
    const std::string encoded = EncodeReport(fresh);
    FUZZ_CHECK(encoded.size() == size && encoded.compare(0, 4, bytes, 0, 4) == 0);
    FUZZ_CHECK(encoded.compare(kReportHeaderBytes, std::string::npos, bytes, kReportHeaderBytes,
                               std::string::npos) == 0);
  }
  // The other way round: any text is encoded into a file that decodes back to it.
  ReportBuffer any;
  any.text = bytes;
  std::string back;
  FUZZ_CHECK(DecodeReport(EncodeReport(any), &back, &error) && back == bytes);
  return 0;
}

int FuzzCommandLine(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments;
  if (size > 0) {
    arguments.emplace_back();
    for (size_t i = 0; i < size; ++i) {
      if (data[i] == 0) {
        arguments.emplace_back();
      } else {
        arguments.back() += static_cast<char>(data[i]);
      }
    }
  }
  CommandLine info;
  ParseCommandLine(info, arguments);

  auto any = [&](auto predicate) {
    return std::any_of(arguments.begin(), arguments.end(), predicate);
  };
  // "-NAME" or "/NAME", in any case.
  auto flagNamed = [](const std::string& arg, const char* name) {
    return arg.size() >= 2 && (arg[0] == '-' || arg[0] == '/') &&
           EqualsIgnoringCase(arg.substr(1), name);
  };
  // A value is still awaited only right after a last INI, CHK or RESULT.
  const char* awaitedBy = nullptr;
  switch (info.pendingValue) {
    case CommandLine::kPlain:
      break;
    case CommandLine::kChkValue:
      awaitedBy = "CHK";
      break;
    case CommandLine::kIniValue:
      awaitedBy = "INI";
      break;
    case CommandLine::kResultValue:
      awaitedBy = "RESULT";
      break;
    default:
      Broken("pendingValue is one of CommandLine::Pending", __FILE__, __LINE__);
  }
  if (awaitedBy != nullptr) {
    FUZZ_CHECK(!arguments.empty() && flagNamed(arguments.back(), awaitedBy));
  }
  // The settings and report arguments are trimmed values of arguments.
  for (const std::string* value : {&info.settingsArgument, &info.resultArgument}) {
    FUZZ_CHECK(TrimBlanks(*value) == *value);
    FUZZ_CHECK(value->empty() ||
               any([&](const std::string& a) { return TrimBlanks(a) == *value; }));
  }
  FUZZ_CHECK(info.plainParameter.empty() ||
             any([&](const std::string& a) { return a == info.plainParameter; }));
  FUZZ_CHECK(!info.makeFlag || any([&](const std::string& a) { return flagNamed(a, "MAKE"); }));
  FUZZ_CHECK(!info.verifyFlag || any([&](const std::string& a) { return flagNamed(a, "VERIFY"); }));
  return 0;
}

}  // namespace talven::fuzzing
