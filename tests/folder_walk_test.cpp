// The exclusion patterns of a walk: what a name matches, and which patterns are taken.
#include <gtest/gtest.h>

#include <string>

#include "listing/folder_walk.h"

namespace talven::testing {
namespace {

TEST(ExclusionPatternTest, StarsAndQuestionMarksMatchWholeNames) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"a.log", "*.log", true},
      {".log", "*.log", true},        // a star takes nothing as well
      {"a.log.1", "*.log", false},    // the whole name, not a part of it
      {"log", "*.log", false},
      {"cache", "cache", true},
      {"Cache", "cache", false},      // bytes as they are
      {"cached", "cache", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"a.b.c", "a*.c", true},        // the star gives back what the rest needs
      {"aXbYbZc", "a*b*c", true},
      {"aXbYbZ", "a*b*c", false},
      {"", "*", true},
      {"x", "**", true},
      {"\xE3\x83\x95.tmp", "*.tmp", true},  // a name of any bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesExclusion(c.name, c.pattern), c.matches) << c.name << " / " << c.pattern;
  }
}

TEST(ExclusionPatternTest, APatternNamesOneEntry) {
  for (const char* refused : {"", "sub/x", "sub\\x", "a\nb"}) {
    EXPECT_NE(ExclusionProblem(refused), "") << refused;
  }
  for (const char* taken : {"*.log", "cache", " lead", "?"}) {
    EXPECT_EQ(ExclusionProblem(taken), "") << taken;
  }
}

}  // namespace
}  // namespace talven::testing
