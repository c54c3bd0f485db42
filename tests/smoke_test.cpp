/*
 * Builds a table from an empty check list and expects exactly four bytes; the explicit length
 * keeps the leading NULs.
 */
#include "test_support.h"

#include "checktable/make_run.h"

namespace talven::testing {
namespace {

TEST_F(SessionTest, EmptyListMakesHeaderOnlyTable) {
  LoadSettingsText("[CheckFiles]\n");
  ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  EXPECT_EQ(ReadFile(dir / "talven.tbl"), std::string("\0\0\0\4", 4));
}

}  // namespace
}  // namespace talven::testing
