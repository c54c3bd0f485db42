#include "test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace talven::testing {
namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

NativePlatformOptions OptionsFor(const std::string& scratch) {
  NativePlatformOptions options;
  options.guardDirectory = scratch;
  return options;
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/talven-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() { ::nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

CurrentDirectory::CurrentDirectory(const std::string& dir) {
  char buffer[4096];
  old_ = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
  if (::chdir(dir.c_str()) != 0) ADD_FAILURE() << "chdir " << dir;
}

CurrentDirectory::~CurrentDirectory() {
  if (::chdir(old_.c_str()) != 0) ADD_FAILURE() << "chdir back";
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> TemporaryFilesIn(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(directory.c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      if (std::string(e->d_name).find(".tmp-") != std::string::npos) names.push_back(e->d_name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(directory.c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

int OpenDescriptorCount() {
  int count = 0;
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return -1;
  while (struct dirent* entry = ::readdir(fds)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(fds);
  return count;
}

TestPlatform::TestPlatform(const std::string& scratch)
    : RealPlatformHolder(OptionsFor(scratch + "/.guards")), PlatformWrapper(*realOwner) {
  ::mkdir((scratch + "/.guards").c_str(), 0700);
}

void SessionTest::LoadSettingsText(const std::string& text, const std::string& name) {
  WriteFile(dir / name, text);
  std::string path = dir / name;
  LoadSettings(session, path.c_str());
}

void SessionTest::UseJapanese() {
  platform.japanese = true;
  session.language = Language::kJapanese;
}

}  // namespace talven::testing
