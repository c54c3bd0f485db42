// The fixture of the tests of the viewer launch: a settings file naming the report, a
// window that records the boxes shown over it, and what the launches so far kept.
#pragma once

#include <string>

#include "dialog/viewer_launch.h"
#include "test_support.h"

namespace talven::testing {

class ViewerLaunchTest : public HarnessTest {
 protected:
  void Settings(const std::string& fileSection) {
    LoadSettingsText("[File]\nResult=check.tbl\n" + fileSection);
  }
  RecordingWindow window;
  ViewerLaunch last;  // what the launches so far kept, as the dialog keeps it
};

}  // namespace talven::testing
