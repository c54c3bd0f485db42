// INI-style settings files: reading values by the rules of the Windows profile functions,
// and the deletions that make the stripped settings copy.
//
// The rules the tool relies on:
//  1. section and key names match without regard to (ASCII) case;
//  2. a missing file, section or key yields the caller's default;
//  3. a text value is what follows the '=' of the key's line, without surrounding white
//     space and without one pair of enclosing quotation marks (single or double);
//  4. a text is cut to the caller's buffer size - 1 bytes (ReadProfileString);
//  5. an integer is the decimal number at the start of the value, with an optional minus
//     sign; a value that does not begin with a number reads as 0.
// Lines end in LF or CR LF; a UTF-8 byte-order mark at the start of the text is skipped.
// Bytes above 0x7F pass through unchanged. The encoding of a settings file's bytes is
// decided in one place (DecodeSettingsText and the two functions after it): UTF-16 after
// its byte-order mark (either order, as editors write "Unicode" text), UTF-8 after its mark
// or, without one, where the bytes are UTF-8 beyond ASCII; either becomes the narrow text
// the parser reads. Where a section or a key appears twice, the first one counts;
// FirstStrayKey tells where a numbered list lost a line that way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>


namespace talven {

class ProfileFile {
 public:
  ProfileFile() = default;
  explicit ProfileFile(const std::string& text);
  // Moved, never copied: a settings file of many entries is large.
  ProfileFile(ProfileFile&&) = default;
  ProfileFile& operator=(ProfileFile&&) = default;
  ProfileFile(const ProfileFile&) = delete;
  ProfileFile& operator=(const ProfileFile&) = delete;

  // The value of a key, already trimmed and unquoted; nullptr when the section or the key
  // is missing.
  const std::string* Find(const std::string& section, const std::string& key) const;
  // Whether the file has a section of that name, with keys or without.
  bool HasSection(const std::string& section) const { return FindSection(section) != nullptr; }

  // A key written as plain decimal (digits, no sign, no leading zero) from 1 to 2147483647,
  // its value, and the line it is on (from 0).
  struct Numbered {
    int32_t number;
    uint32_t line;
    std::string value;
  };
  // Every key of the section written as plain decimal that has a non-empty value, in number
  // order, its value moved out: a list of many entries is taken without a copy of each. Find
  // no longer reads those keys afterwards.
  std::vector<Numbered> TakeNumberedValues(const std::string& section);

  // A line with a value that a reader of a section's numbered keys never takes, whatever
  // the numbers: a key that reads as a number but is no plain decimal from 1 to 2147483647
  // (a sign, a leading zero, "0", more digits), a number already given on an earlier line,
  // or any key of a later section of the same name. A line with an empty value names
  // nothing and is none.
  struct StrayKey {
    enum class Kind { kNone, kNotANumber, kRepeatedNumber, kRepeatedSection };
    Kind kind = Kind::kNone;
    std::string key;    // as written, trimmed
    uint32_t line = 0;  // from 0
  };
  // The first such line of the section, in the file's order; kind kNone where there is none.
  StrayKey FirstStrayKey(const std::string& section) const;

 private:
  struct Section {
    std::unordered_map<std::string, std::string> values;  // by lower-case key
    // The plain decimal keys, by number, empty values included (the first line of a key
    // counts, even when it is empty); a list of many entries costs no look-up table.
    std::vector<Numbered> numbered;
    // The first line that a reader of the numbered keys never takes (FirstStrayKey).
    StrayKey stray;
    void NoteStray(StrayKey::Kind kind, std::string_view key, uint32_t line);
    const Numbered* At(int64_t n) const;
  };
  const Section* FindSection(const std::string& section) const;
  Section* FindSection(const std::string& section);
  std::unordered_map<std::string, Section> sections_;  // by lower-case name
};

// Whether two names are the same without regard to (ASCII) case, as section, key and flag
// names are compared.
bool EqualsIgnoringCase(const std::string& a, const std::string& b);

// text without white space (blank, tab, LF, VT, FF, CR) at either end.
std::string TrimBlanks(const std::string& text);

// Rule 5: the integer at the start of a value. A number beyond the 32-bit range saturates.
int32_t ParseProfileInt(const std::string& value);

// Copies a value into buffer by rule 4: at most buffer.size() - 1 bytes and a NUL (nothing
// into an empty buffer). Bytes of the buffer after the NUL are left as they were. Returns the
// number of bytes stored.
size_t CopyProfileText(const std::string& value, std::span<char> buffer);

// The text of a settings file with every line of a key deleted, in every section of that
// name, so that no later duplicate takes the deleted key's place.
std::string DeleteProfileKey(const std::string& text, const std::string& section,
                             const std::string& key);
// The text with every section of that name deleted: each header line and every line up to
// the next section header.
std::string DeleteProfileSection(const std::string& text, const std::string& section);

// How value is written after a key's '=' so that rule 3 reads it back as it is: as it
// stands, or in double quotation marks where it begins or ends with white space or is
// itself enclosed in a pair. False for a value no line can hold (one with CR or LF).
bool ProfileValueText(const std::string& value, std::string* written);

// The text with the list of the first section of that name replaced: its countKey line and
// every key written as plain decimal go, and countKey=<number of values>, 1=values[0], 2=...
// take the place of the first of them (or follow the section's header; a section that is
// missing is added at the end). The lines end as the text's first line does. Every other
// byte stays, later sections of the same name (which the reader skips) included.
// REQUIRES: ProfileValueText accepts every value.
std::string ReplaceNumberedList(const std::string& text, const std::string& section,
                                const std::string& countKey,
                                const std::vector<std::string>& values);

// The text a settings file's bytes stand for, as the narrow text of the system (UTF-8 on
// POSIX systems, the ANSI code page on Windows):
//  - after a UTF-16 byte-order mark, UTF-16 in its order, without the mark;
//  - after a UTF-8 byte-order mark, UTF-8;
//  - without a mark, bytes that are valid UTF-8 with a character beyond ASCII are UTF-8
//    (text of a double-byte or Western code page almost never is), unless one of their
//    characters has no form in the ANSI code page while the bytes are valid text of that
//    code page: they are then that code page's text, as are all other bytes.
// Narrow text stands as it is (a UTF-8 mark stays in front, for the parser to skip). False,
// and no text, when the text cannot be read: UTF-16 or UTF-8 after its mark that is none (an
// odd number of bytes, half of a surrogate pair, an invalid UTF-8 sequence), or a character
// the ANSI code page has no form for (it would be read as another character, and a name
// spelt with it would name another file).
bool DecodeSettingsText(const std::string& bytes, std::string* text);

// Whether a settings file's bytes begin with a UTF-16 byte-order mark (either order).
bool IsUtf16SettingsText(const std::string& bytes);

// The parsed settings of a settings file's bytes (after DecodeSettingsText; narrow text is
// parsed where it stands). False, and no settings, when the text cannot be read.
bool ParseSettingsBytes(const std::string& bytes, ProfileFile* profile);

// The bytes of the settings copy of a settings file: StripSettingsCopy of its text, in the
// file's own encoding, so that a check reads the copy as the making run read the file. A
// UTF-16 file gives UTF-16 in the same byte order with its mark, every character but those
// of the deleted lines as it was; UTF-8 keeps its mark, and UTF-8 read without one gets one
// (the deleted lines may be what told it from the code page's text). False when UTF-16
// cannot be read (every character of it stays, also one the ANSI code page has no form
// for), and for other bytes where DecodeSettingsText fails.
bool SettingsCopyBytes(const std::string& bytes, std::string* copy);

// The settings copy's text: the settings file without [Mode] MakeTbl, [File] CheckTblIni
// and the [CheckFiles] section, wherever and however often they appear; every other byte
// stays.
std::string StripSettingsCopy(const std::string& text);

// ReplaceNumberedList over a settings file's bytes, in the file's own encoding: narrow text
// as it stands; UTF-8 (after its mark, or read as UTF-8 without one, DecodeSettingsText)
// with the names in UTF-8, the mark kept; UTF-16 in its own byte order with its mark, every
// character but those of the list's lines as it was. values are narrow text (the ANSI code
// page on Windows, UTF-8 on POSIX systems). False, and *out untouched, when the file's text
// cannot be read or a value has no UTF-8 or UTF-16 form that the reader takes back as the
// same narrow text.
// REQUIRES: ProfileValueText accepts every value.
bool ReplaceNumberedListBytes(const std::string& bytes, const std::string& section,
                              const std::string& countKey, const std::vector<std::string>& values,
                              std::string* out);

}  // namespace talven
