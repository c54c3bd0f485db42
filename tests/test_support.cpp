/*
 * Gives the tests scratch folders, small file calls and ways to start programs under fixed
 * conditions. Paths are passed around as narrow strings and turned into native ones by NativePath
 * at each filesystem call, and back by PathText. TempDir and WriteFile throw when they fail, the
 * queries and removals return false, and CurrentDirectory records a test failure. RunTalven starts
 * the built program through RunProcess with an environment of its own, while TestPlatform and
 * HarnessTest serve the tests that work within their own process.
 */
#include "test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "text/code_page.h"
#include "platform/replacement_name.h"

namespace talven::testing {
namespace fs = std::filesystem;
namespace {

NativePlatformOptions OptionsFor(const std::string& scratch) {
  NativePlatformOptions options;
  options.guardDirectory = scratch;
  return options;
}

// A folder that can't be opened gives an empty list, and an error on the way ends the list early.
// The names are sorted because directory order is unspecified.
std::vector<std::string> SortedNamesIn(const std::string& directory,
                                       const std::function<bool(const std::string&)>& keep) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(NativePath(directory), error), end; !error && it != end;
       it.increment(error)) {
    std::string name = PathText(it->path().filename());
    if (keep(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TempDir::TempDir() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) throw std::runtime_error("no temporary directory: " + error.message());
  std::random_device seed;
  std::mt19937_64 random((static_cast<uint64_t>(seed()) << 32) ^ seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "talven-test-" << std::hex << random();
    fs::path candidate = base / name.str();
    // create_directory is false for a name that is there already: then another one.
    if (fs::create_directory(candidate, error)) {
      path_ = PathText(candidate);
      return;
    }
    // A name already taken as a folder sets no error and the loop goes on. A real error, such as a
    // parent that can't be written, would meet the next name too.
    if (error) break;
  }
  throw std::runtime_error("cannot make a scratch directory in " + PathText(base));
}

TempDir::~TempDir() {
  std::error_code error;
  // A test may leave read-only files; on Windows those cannot be removed until writable.
  for (fs::recursive_directory_iterator it(NativePath(path_), error), end; !error && it != end;
       it.increment(error)) {
    std::error_code ignored;
    // Changing permissions follows a link and could reach a file outside the folder. A directory
    // gets its rights here before the iterator steps into it, so one left closed by a test can
    // still be emptied.
    if (!it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(NativePath(path_), error);
}

CurrentDirectory::CurrentDirectory() : old_(PathText(fs::current_path())) {}

// Delegates first, so the old folder is recorded before the change.
CurrentDirectory::CurrentDirectory(const std::string& dir) : CurrentDirectory() {
  std::error_code error;
  fs::current_path(NativePath(dir), error);
  if (error) ADD_FAILURE() << "cannot change to " << dir << ": " << error.message();
}

// Declare this object after the TempDir it enters, so that it is destroyed first: Windows won't
// remove a folder that is some process's current one.
CurrentDirectory::~CurrentDirectory() {
  std::error_code error;
  fs::current_path(NativePath(old_), error);
  if (error) ADD_FAILURE() << "cannot change back to " << old_ << ": " << error.message();
}

std::string NativeSeparators(std::string path) {
  std::replace(path.begin(), path.end(), '/', PathSeparator());
  return path;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(NativePath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test of the stream, since bytes still in the buffer may only fail to be
  // written now, on a full disk for example.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that can't be opened reads as empty, so a test that must tell the two apart needs
// FileExists as well.
std::string ReadFile(const std::string& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return fs::exists(NativePath(path), error);
}

bool MakeDirectory(const std::string& path) {
  std::error_code error;
  return fs::create_directory(NativePath(path), error);
}

bool MakePrivateDirectory(const std::string& path) {
  // False for a folder that is there already, so its permissions are left alone.
  if (!MakeDirectory(path)) return false;
  // Windows has no such bits (the folder's access list is its parent's): there the folder
  // made is all there is.
  std::error_code error;
  fs::permissions(NativePath(path), fs::perms::owner_all, error);
  return !error || kWindows;
}

bool RemoveFile(const std::string& path) {
  std::error_code error;
  return fs::remove(NativePath(path), error);
}

bool IsTemporaryName(const std::string& name) {
  // The length is compared first, so size() - 4 can't wrap below zero for a short name.
  return name.size() == kReplacementNameLength && name.rfind(kReplacementPrefix, 0) == 0 &&
         name.compare(name.size() - 4, 4, kReplacementSuffix) == 0;
}

std::vector<std::string> TemporaryFilesIn(const std::string& directory) {
  return SortedNamesIn(directory, [](const std::string& name) {
    return IsTemporaryName(name);
  });
}

std::vector<std::string> NamesIn(const std::string& directory) {
  return SortedNamesIn(directory, [](const std::string&) { return true; });
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const RunOptions& options) {
  return StartedProcess(argv, options).Wait();
}

// What a text-mode standard output on Windows makes of the text: "a\n" becomes "a\r\n".
std::string StdoutText(const std::string& text) {
  if (!kWindows) return text;
  std::string lines;
  for (char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return lines;
}

std::vector<std::string> NamesBeyondAscii() {
  // In code page 932 each Japanese name holds a character whose second byte is 0x5C, the
  // backslash, which trips code that looks for separators byte by byte. In Windows-1252 ÿ is 0xFF,
  // which equals EOF when taken as a signed char.
  const std::u16string sets[][5] = {
      {u"一覧表", u"ソフト", u"表", u"能", u"十"},
      {u"Résumé", u"Ölfaß", u"Ça", u"Ñandú", u"ÿø"},
  };
  for (const auto& set : sets) {
    std::vector<std::string> names(5);
    bool all = true;
    // One name that can't be converted rules out its whole set, so the result is five names of one
    // set or none.
    for (int i = 0; i < 5; ++i) all = all && Utf16ToNarrow(set[i], &names[i]);
    if (all) return names;
  }
  return {};
}

ProcessResult RunTalven(const std::vector<std::string>& arguments, const TalvenRun& how) {
  std::vector<std::string> argv = {BuiltProgram("talven")};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  RunOptions options;
  options.workingDirectory = how.cwd;
  options.cleanEnvironment = true;
  options.environment = {{"LANG", how.lang},
                         {"TZ", how.tz},
                         {"XDG_RUNTIME_DIR", how.runtimeDir},
                         {"HOME", how.cwd.empty() ? PathText(fs::current_path()) : how.cwd}};
  // Windows gives every program the system's code page and language; wine takes them from
  // LC_ALL where it is set (a suite run under another locale), so the program keeps this
  // process's.
  if (const char* lcAll = std::getenv("LC_ALL"); kWindows && lcAll != nullptr) {
    options.environment["LC_ALL"] = lcAll;
  }
  return RunProcess(argv, options);
}

// The holder must come before the wrapper among the base classes, because the wrapper is built on
// realOwner. The guards' folder is made only afterwards, and a failure is ignored, so a second
// platform on the same scratch folder uses the one that is there.
TestPlatform::TestPlatform(const std::string& scratch)
    : RealPlatformHolder(OptionsFor(scratch + PathSeparator() + ".guards")),
      PlatformWrapper(*realOwner) {
  // The guards' directory is the user's own, as the system's runtime directory is.
  MakePrivateDirectory(scratch + PathSeparator() + ".guards");
}

void HarnessTest::LoadSettingsText(const std::string& text, const std::string& name) {
  WriteFile(dir / name, text);
  std::string path = dir / name;
  LoadSettings(session, path.c_str());
}

void HarnessTest::UseJapanese() {
  platform.japanese = true;
  // RunHarness copies the language in its constructor, so changing the platform alone would not
  // reach the values of an existing session.
  session.SetLanguage(Language::kJapanese);
}

}  // namespace talven::testing
