// talven-list: the program around RunList (listing/list_builder.h).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "listing/list_builder.h"
#include "platform/platform.h"

// Runs the listing on the arguments after the program name, then writes its collected output and
// error text.
int main(int argc, char** argv) {
  std::unique_ptr<talven::Platform> platform = talven::CreateNativePlatform();
  std::unique_ptr<talven::DirectoryReader> reader = talven::CreateNativeDirectoryReader();
  talven::ListRun run =
      talven::RunList(*platform, *reader, std::vector<std::string>(argv + 1, argv + argc));
  std::fwrite(run.out.data(), 1, run.out.size(), stdout);
  std::fwrite(run.err.data(), 1, run.err.size(), stderr);
  // Buffered output may fail only at this flush; that turns kListDone into kListRefused, while
  // another exit code is kept.
  if (std::fflush(stdout) != 0 && run.exitCode == talven::kListDone) return talven::kListRefused;
  return run.exitCode;
}
