// talven-list: the program around RunList (listing/list_builder.h).
//
// Its lines go out through the platform: on POSIX systems their bytes; on Windows a console
// is given them as UTF-16 and a file or a pipe the bytes of the ANSI code page, lines ending
// in CR LF, as talven.exe writes.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "listing/list_builder.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  std::unique_ptr<talven::Platform> platform = talven::CreateNativePlatform();
  std::unique_ptr<talven::DirectoryReader> reader = talven::CreateNativeDirectoryReader();
  talven::ListRun run =
      talven::RunList(*platform, *reader, std::vector<std::string>(argv + 1, argv + argc));
  platform->WriteStdout(run.out);
  platform->WriteStderr(run.err);
  if (std::ferror(stdout) && run.exitCode == talven::kListDone) return talven::kListRefused;
  return run.exitCode;
}
