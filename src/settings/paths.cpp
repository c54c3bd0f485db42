#include "settings/paths.h"

#include <vector>

namespace talven {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string ResolveFullPathIn(const std::string& currentDirectory, const std::string& path) {
  std::string whole;
  if (!path.empty() && IsSeparator(path[0])) {
    whole = path;
  } else {
    if (currentDirectory.empty() || currentDirectory[0] != '/') return {};
    whole = currentDirectory;
    whole += '/';
    whole += path;
  }
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : whole) {
    if (IsSeparator(c)) flush();
    else part += c;
  }
  flush();
  std::string result;
  for (const std::string& p : parts) {
    result += '/';
    result += p;
  }
  // A trailing separator stays: "f.bin/" names a directory, never the file f.bin.
  if (result.empty()) {
    result.push_back('/');
  } else if (!path.empty() && IsSeparator(path.back())) {
    result.push_back('/');
  }
  if (result.size() > kMaxFullPath) return {};
  return result;
}

std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.size() + b.size() > kMaxPath) return {};
  std::string joined = a + b;
  for (size_t i = a.size(); i < joined.size(); ++i) {
    if (joined[i] == '\\') joined[i] = '/';
  }
  return joined;
}

std::string DirectoryPart(const std::string& path) {
  size_t last = path.find_last_of("/\\");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string FileNamePart(const std::string& path) {
  size_t last = path.find_last_of("/\\");
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::string DefaultSettingsPath(const std::string& programPath) {
  std::string directory = DirectoryPart(programPath);
  std::string name = FileNamePart(programPath);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return directory + name + ".ini";
}

}  // namespace talven
