#include "settings/profile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "text/code_page.h"
#include "text/text_encoding.h"
#include "text/utf16.h"
#include "text/utf8.h"

namespace talven {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string_view TrimView(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Calls visit(begin, end, content) for each line of text: the offset of its first byte,
// the offset after its line feed (or the end of the text), and the line without CR LF / LF,
// as a view of the text (reading a settings file of many entries makes no string per line).
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  // A byte-order mark belongs to no line, so that a deletion keeps it.
  size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    size_t next = (lf == std::string_view::npos) ? text.size() : lf + 1;
    size_t stop = (lf == std::string_view::npos) ? text.size() : lf;
    if (stop > pos && text[stop - 1] == '\r') --stop;
    visit(pos, next, text.substr(pos, stop - pos));
    pos = next;
  }
}

// A section header "[name]": sets *name (trimmed) and returns true.
bool SectionHeader(std::string_view line, std::string_view* name) {
  std::string_view trimmed = TrimView(line);
  if (trimmed.empty() || trimmed[0] != '[') return false;
  size_t close = trimmed.find(']');
  *name = TrimView(
      trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  return true;
}

// A "key=value" line: sets the trimmed key and the trimmed, unquoted value.
bool KeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  *key = TrimView(line.substr(0, eq));
  std::string_view v = TrimView(line.substr(eq + 1));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  *value = v;
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A key written as plain decimal: digits only, no sign, no leading zero, at most 2147483647
// (the numbers of a list are 32-bit).
bool PlainNumber(std::string_view key, int32_t* number) {
  if (key.empty() || key.size() > 10 || key[0] == '0') return false;
  int64_t n = 0;
  for (char c : key) {
    if (!IsDigit(c)) return false;
    n = n * 10 + (c - '0');
  }
  if (n > INT32_MAX) return false;
  *number = static_cast<int32_t>(n);
  return true;
}

// A key that reads as a number: digits after at most one sign.
bool NumberShaped(std::string_view key) {
  if (!key.empty() && (key[0] == '+' || key[0] == '-')) key.remove_prefix(1);
  return !key.empty() && std::all_of(key.begin(), key.end(), IsDigit);
}

}  // namespace

bool DecodeSettingsText(const std::string& bytes, std::string* text) {
  const Utf16Order order = Utf16OrderOf(bytes);
  if (order == Utf16Order::kNone) {
    *text = bytes;
    return true;
  }
  std::u16string units;
  if (!Utf16Units(bytes, order, &units) || !Utf16ToNarrow(units, text)) {
    text->clear();
    return false;
  }
  return true;
}

bool IsUtf16SettingsText(const std::string& bytes) {
  return Utf16OrderOf(bytes) != Utf16Order::kNone;
}

bool ParseSettingsBytes(const std::string& bytes, ProfileFile* profile) {
  if (!IsUtf16SettingsText(bytes)) {
    *profile = ProfileFile(bytes);
    return true;
  }
  std::string text;
  if (!DecodeSettingsText(bytes, &text)) {
    *profile = ProfileFile();
    return false;
  }
  *profile = ProfileFile(text);
  return true;
}

bool SettingsCopyBytes(const std::string& bytes, std::string* copy) {
  const Utf16Order order = Utf16OrderOf(bytes);
  if (order == Utf16Order::kNone) {
    *copy = StripSettingsCopy(bytes);
    return true;
  }
  std::u16string units;
  if (!Utf16Units(bytes, order, &units)) return false;
  *copy = Utf8ToUtf16Bytes(StripSettingsCopy(Utf16ToUtf8(units)), order);
  return true;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return Lower(a) == Lower(b);
}

std::string TrimBlanks(const std::string& text) { return std::string(TrimView(text)); }

void ProfileFile::Section::NoteStray(StrayKey::Kind kind, std::string_view key, uint32_t line) {
  if (stray.kind != StrayKey::Kind::kNone && stray.line <= line) return;
  stray = {kind, std::string(key), line};
}

ProfileFile::ProfileFile(const std::string& text) {
  Section* current = nullptr;
  // While a later section of a name already read goes on: the first one of that name.
  Section* repeated = nullptr;
  uint32_t lineIndex = 0;
  // The first section with numbered keys (the file list) gets room for a key on every line
  // left at once: a list of many entries is then never grown and copied, and the room that
  // is not used is never touched.
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  bool roomTaken = false;
  ForEachLine(text, [&](size_t begin, size_t, std::string_view line) {
    const uint32_t at = lineIndex++;
    std::string_view name, key, value;
    if (SectionHeader(line, &name)) {
      // A repeated section name: the first one counts, later ones are skipped.
      auto [it, inserted] = sections_.try_emplace(Lower(std::string(name)));
      current = inserted ? &it->second : nullptr;
      repeated = inserted ? nullptr : &it->second;
    } else if (KeyLine(line, &key, &value)) {
      if (current == nullptr) {
        if (repeated != nullptr && !value.empty()) {
          repeated->NoteStray(StrayKey::Kind::kRepeatedSection, key, at);
        }
        return;
      }
      int32_t number = 0;
      if (PlainNumber(key, &number)) {
        if (!roomTaken) {
          roomTaken = true;
          current->numbered.reserve(std::min(lines, text.size() - begin));
        }
        current->numbered.push_back({number, at, std::string(value)});
      } else {
        if (!value.empty() && NumberShaped(key)) {
          current->NoteStray(StrayKey::Kind::kNotANumber, key, at);
        }
        current->values.try_emplace(Lower(std::string(key)), value);
      }
    }
  });
  for (auto& [sectionName, section] : sections_) {
    // In number order, the first line of each number kept. A list written in order (the
    // usual case) is already sorted and has no repeats.
    auto& list = section.numbered;
    auto byNumber = [](const Numbered& a, const Numbered& b) { return a.number < b.number; };
    auto sameNumber = [](const Numbered& a, const Numbered& b) { return a.number == b.number; };
    if (!std::is_sorted(list.begin(), list.end(), byNumber)) {
      std::stable_sort(list.begin(), list.end(), byNumber);
    }
    // A later line of a number is never read: where it names something, it is a stray.
    for (size_t i = 1; i < list.size(); ++i) {
      if (list[i].number == list[i - 1].number && !list[i].value.empty()) {
        section.NoteStray(StrayKey::Kind::kRepeatedNumber, std::to_string(list[i].number),
                          list[i].line);
      }
    }
    list.erase(std::unique(list.begin(), list.end(), sameNumber), list.end());
  }
}

const ProfileFile::Section* ProfileFile::FindSection(const std::string& section) const {
  auto s = sections_.find(Lower(section));
  return s == sections_.end() ? nullptr : &s->second;
}

const ProfileFile::Numbered* ProfileFile::Section::At(int64_t n) const {
  auto it = std::lower_bound(numbered.begin(), numbered.end(), n,
                             [](const Numbered& a, int64_t b) { return a.number < b; });
  return it == numbered.end() || it->number != n ? nullptr : &*it;
}

ProfileFile::StrayKey ProfileFile::FirstStrayKey(const std::string& section) const {
  const Section* s = FindSection(section);
  return s == nullptr ? StrayKey() : s->stray;
}

const std::string* ProfileFile::Find(const std::string& section, const std::string& key) const {
  const Section* s = FindSection(section);
  if (s == nullptr) return nullptr;
  int32_t number = 0;
  if (PlainNumber(key, &number)) {
    const Numbered* entry = s->At(number);
    return entry == nullptr ? nullptr : &entry->value;
  }
  auto k = s->values.find(Lower(key));
  return k == s->values.end() ? nullptr : &k->second;
}

ProfileFile::Section* ProfileFile::FindSection(const std::string& section) {
  return const_cast<Section*>(std::as_const(*this).FindSection(section));
}

std::vector<ProfileFile::Numbered> ProfileFile::TakeNumberedValues(const std::string& section) {
  Section* s = FindSection(section);
  if (s == nullptr) return {};
  std::vector<Numbered> values = std::move(s->numbered);
  s->numbered.clear();
  values.erase(std::remove_if(values.begin(), values.end(),
                              [](const Numbered& entry) { return entry.value.empty(); }),
               values.end());
  return values;
}

int32_t ParseProfileInt(const std::string& value) {
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && value[i] == '-') {
    negative = true;
    ++i;
  }
  int64_t n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = n * 10 + (value[i] - '0');
    if (n > static_cast<int64_t>(INT_MAX) + 1) n = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int32_t>(-n);
  return n > INT_MAX ? INT_MAX : static_cast<int32_t>(n);
}

size_t CopyProfileText(const std::string& value, std::span<char> buffer) {
  if (buffer.empty()) return 0;
  size_t n = value.size() < buffer.size() - 1 ? value.size() : buffer.size() - 1;
  std::memcpy(buffer.data(), value.data(), n);
  buffer[n] = '\0';
  return n;
}

std::string DeleteProfileKey(const std::string& text, const std::string& section,
                             const std::string& key) {
  std::string out;
  out.reserve(text.size());
  size_t kept = 0;  // text before this offset is decided
  bool inSection = false;
  ForEachLine(text, [&](size_t begin, size_t end, std::string_view line) {
    std::string_view name, k, v;
    if (SectionHeader(line, &name)) {
      inSection = Lower(std::string(name)) == Lower(section);
    } else if (inSection && KeyLine(line, &k, &v) && Lower(std::string(k)) == Lower(key)) {
      out.append(text, kept, begin - kept);
      kept = end;
    }
  });
  out.append(text, kept, std::string::npos);
  return out;
}

std::string DeleteProfileSection(const std::string& text, const std::string& section) {
  std::string out;
  out.reserve(text.size());
  size_t kept = 0;
  bool deleting = false;
  ForEachLine(text, [&](size_t begin, size_t, std::string_view line) {
    std::string_view name;
    if (SectionHeader(line, &name)) {
      bool match = Lower(std::string(name)) == Lower(section);
      if (match && !deleting) out.append(text, kept, begin - kept);
      if (!match && deleting) kept = begin;
      deleting = match;
    }
  });
  if (!deleting) out.append(text, kept, std::string::npos);
  return out;
}

bool ProfileValueText(const std::string& value, std::string* written) {
  if (value.find_first_of("\r\n") != std::string::npos) return false;
  // Rule 3 trims the blanks at either end and takes away one pair of enclosing quotation
  // marks: a value that would lose either is written inside a pair of its own.
  bool quote = !value.empty() &&
               (IsBlank(value.front()) || IsBlank(value.back()) ||
                (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                 value.back() == value.front()));
  *written = quote ? '"' + value + '"' : value;
  return true;
}

std::string ReplaceNumberedList(const std::string& text, const std::string& section,
                                const std::string& countKey,
                                const std::vector<std::string>& values) {
  // The file's own line ending, taken from its first line.
  size_t firstLf = text.find('\n');
  const char* eol = firstLf != std::string::npos && firstLf > 0 && text[firstLf - 1] == '\r'
                        ? "\r\n"
                        : "\n";
  std::string lines = countKey + '=' + std::to_string(values.size()) + eol;
  for (size_t i = 0; i < values.size(); ++i) {
    std::string written;
    ProfileValueText(values[i], &written);
    lines += std::to_string(i + 1) + '=' + written + eol;
  }

  // Only the first section of the name counts for the reader; its count key and numbered
  // keys go, and the new lines take the place of the first of them (or follow the header).
  std::string out;
  out.reserve(text.size() + lines.size());
  size_t kept = 0;
  int state = 0;  // 0 before the section, 1 inside it, 2 after it
  bool inserted = false;
  size_t afterHeader = std::string::npos;
  ForEachLine(text, [&](size_t begin, size_t end, std::string_view line) {
    std::string_view name, key, value;
    if (SectionHeader(line, &name)) {
      if (state == 1) state = 2;
      if (state == 0 && Lower(std::string(name)) == Lower(section)) {
        state = 1;
        afterHeader = end;
      }
      return;
    }
    int32_t number = 0;
    if (state == 1 && KeyLine(line, &key, &value) &&
        (Lower(std::string(key)) == Lower(countKey) || PlainNumber(key, &number))) {
      out.append(text, kept, begin - kept);
      if (!inserted) out += lines;
      inserted = true;
      kept = end;
    }
  });
  if (inserted) {
    out.append(text, kept, std::string::npos);
    return out;
  }
  // A last line without its line ending gets one before anything follows it.
  auto endLine = [&](std::string& s) {
    if (!s.empty() && s.back() != '\n' && s != "\xEF\xBB\xBF") s += eol;
  };
  if (afterHeader != std::string::npos) {
    out.assign(text, 0, afterHeader);
    endLine(out);
    out += lines;
    out.append(text, afterHeader, std::string::npos);
    return out;
  }
  out = text;
  endLine(out);
  out += '[' + section + ']' + eol + lines;
  return out;
}

std::string StripSettingsCopy(const std::string& text) {
  std::string copy = DeleteProfileKey(text, "Mode", "MakeTbl");
  copy = DeleteProfileKey(copy, "File", "CheckTblIni");
  return DeleteProfileSection(copy, "CheckFiles");
}

bool ReplaceNumberedListBytes(const std::string& bytes, const std::string& section,
                              const std::string& countKey, const std::vector<std::string>& values,
                              std::string* out) {
  const Utf16Order order = Utf16OrderOf(bytes);
  if (order == Utf16Order::kNone) {
    *out = ReplaceNumberedList(bytes, section, countKey, values);
    return true;
  }
  // Spliced as UTF-8, which spells every character of the file and of the names, and
  // written back in the file's order: characters the ANSI code page has no form for, in
  // comments or other sections, stay as they were.
  std::u16string units;
  if (!Utf16Units(bytes, order, &units)) return false;
  std::vector<std::string> spelt;
  spelt.reserve(values.size());
  for (const std::string& value : values) {
    // Only a name that the reader takes back as the same narrow text: on POSIX systems one
    // that is UTF-8.
    std::string utf8 = ShownToUtf8(value);
    std::string back;
    if (!DecodeSettingsText(Utf8ToUtf16Bytes(utf8, order), &back) || back != value) return false;
    spelt.push_back(std::move(utf8));
  }
  *out = Utf8ToUtf16Bytes(ReplaceNumberedList(Utf16ToUtf8(units), section, countKey, spelt),
                          order);
  return true;
}

}  // namespace talven
