// The talven program: a thin start over the application object.
#include <string>
#include <vector>

#include "app/app.h"
#include "app/session.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  talven::PosixPlatformOptions options;
  options.componentLibrary = TALVEN_COMPONENT_PATH;
  talven::PosixPlatform platform(options);
  talven::Session session(platform);
  talven::CTALVENApp app(session, nullptr);
  app.InitInstance(std::vector<std::string>(argv + 1, argv + argc));
  // Exit statuses are 8 bits: -1 arrives as 255, -2 as 254, -3 as 253.
  return app.ExitInstance();
}
