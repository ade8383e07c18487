#include "engine/wildcard_mask.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace quarrix {
namespace {

struct MaskCase {
  std::string name;
  std::string mask;
  bool matches;
};

TEST(WildcardMask, MatchesTheTableOfCases) {
  const MaskCase cases[] = {
      // Plain text, letters without regard to case.
      {"readme.txt", "readme.txt", true},
      {"ReadMe.TXT", "readme.txt", true},
      {"readme.txt", "README.TXT", true},
      {"readme.txt", "readme.tx", false},
      {"readme.tx", "readme.txt", false},
      // "*": any run, also an empty one, anywhere in the mask.
      {"a.txt", "*.txt", true},
      {".txt", "*.txt", true},
      {"a.txt.bak", "*.txt", false},
      {"a.txt", "*", true},
      {"abc", "a*", true},
      {"a", "a*", true},
      {"abc", "*c", true},
      {"abc", "a*c", true},
      {"ac", "a*c", true},
      {"abcbc", "a*bc", true},  // the star must take the first "bc" along
      {"abcbd", "a*bc", false},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*iss*iss*", false},
      {"xay", "**a**", true},
      // "?": exactly one byte.
      {"a", "?", true},
      {"ab", "?", false},
      {"ab", "a?", true},
      {"a", "a?", false},
      {"ab", "??", true},
      {"abc", "?*?", true},
      {"a", "?*?", false},
      // "*.*" means every name, also one without a dot; a lone "." does not.
      {"Makefile", "*.*", true},
      {".", "*.*", true},
      {"a.b", "*.*", true},
      {"Makefile", "*.", false},
      {"a.b", ".", false},
      // Wildcard characters in a name are ordinary bytes.
      {"*", "*", true},
      {"?", "?", true},
      {"a*b", "a\\*b", false},
      // Only ASCII letters fold; other bytes compare exactly.
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9T\xc3\xa9", true},
      {"\xc3\xa9", "\xc3\x89", false},  // e acute vs E acute in UTF-8
      {"[", "{", false},                 // differ by the case bit, but no letters
      {"@", "`", false},
      {"\xff\xfe", "\xff?", true},
      {"new\nline", "new?line", true},
      {"new\nline", "*\n*", true},
      // An empty mask matches nothing.
      {"a", "", false},
      {"", "", false},
      {"", "*", true},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\", mask \"" + c.mask + "\"");
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches);
  }
}

// A backtracking matcher tries every way of sharing the name between the
// stars: on this mask that is beyond astronomical. The answer must come at once.
TEST(WildcardMask, ManyStarsOnALongNameFinishAtOnce) {
  const std::string longName(10'000, 'a');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(MatchesMask(longName, "*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(MatchesMask(longName + "b", "*a*a*a*a*a*a*a*b"));
  EXPECT_FALSE(MatchesMask(longName, "*?*?*?*?*?*?*?*?*?*?*b"));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Generous for sanitizer builds; an exponential matcher would not finish at all.
  EXPECT_LT(elapsed, std::chrono::seconds(5));
}

}  // namespace
}  // namespace quarrix
