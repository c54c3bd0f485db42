// The forms of entry names as the tests of each system's path rules give them: a name, the
// full path it must resolve to, and the name the record keeps.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "checktable/measurement.h"
#include "settings/paths.h"
#include "test_support.h"

namespace talven::testing {

struct NameForm {
  std::string name;
  std::string fullPath;  // empty: refused, and the file is never opened
  std::string storedName;
  // False: the file has no name that a check would resolve back to it.
  bool storable = true;
};

// Resolves each name in a fresh record and compares both texts; a name whose full path is
// left empty must fail to open as a missing file does.
inline void ExpectNameFormsResolve(RunHarness& session, const std::vector<NameForm>& forms) {
  for (const NameForm& form : forms) {
    SCOPED_TRACE(form.name);
    ASSERT_LE(form.name.size(), 255u);
    Measurement record;
    std::memcpy(record.fingerprint.name.data(), form.name.c_str(), form.name.size());
    EXPECT_EQ(ResolveEntryPath(session.platform, session.config.settingsDirectory, record.fingerprint.name, record.path), form.storable);
    EXPECT_EQ(std::string(record.path), form.fullPath) << form.name.size();
    // What the table keeps names the same file again, wherever the check is started.
    if (form.storable && !form.fullPath.empty()) {
      CurrentDirectory elsewhere(session.config.settingsDirectory + "..");
      Measurement checked;
      ResolveStoredName(session.platform, session.config.settingsDirectory, record.fingerprint.name.data(), checked.path);
      EXPECT_EQ(std::string(checked.path), form.fullPath);
    }
    EXPECT_EQ(std::string(record.fingerprint.name.data()), form.storedName);
    if (form.fullPath.empty()) {
      EXPECT_EQ(OpenCheckFile(session.platform, record), kErrOpenExe);
      EXPECT_EQ(record.file, nullptr);
    }
  }
}

}  // namespace talven::testing
