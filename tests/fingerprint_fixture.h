// The fixture of the tests of a file's fingerprint: a session whose times are UTC, and one
// call that opens, fingerprints and closes a file.
#pragma once

#include <string>

#include "checktable/measurement.h"
#include "test_support.h"

namespace talven::testing {

class FingerprintTest : public HarnessTest {
 protected:
  FingerprintTest() { LoadSettingsText("[Mode]\nLocalFileTime=0\n"); }

  // Opens and fingerprints a file; the file is closed afterwards.
  ErrorCode Fingerprint(const std::string& path, int16_t blockSize, Measurement& record) {
    record.Clear();
    record.path = path;
    ErrorCode code = OpenCheckFile(session.platform, record);
    if (code != kOk) return code;
    code = FingerprintFile(session, record, blockSize);
    EXPECT_NE(record.file, nullptr);  // success or failure, open until the record lets it go
    record.file.reset();
    if (code != kOk) {
      EXPECT_TRUE(record.fingerprint.sums.empty());
    }
    return code;
  }
};

}  // namespace talven::testing
