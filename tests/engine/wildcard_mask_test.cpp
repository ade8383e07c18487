// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/wildcard_mask.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "engine/walk/attributes.h"
#include "engine/walk/enumeration.h"
#include "tests/support/pattern_enumeration.h"
#include "tests/support/temp_tree.h"

namespace quarrix {
namespace {

using testing::PatternEnumeration;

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
      // Only letters fold.
      {"[", "{", false},  // differ by the case bit, but are no letters
      {"@", "`", false},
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

// Names and masks that are both well-formed UTF-8 are matched character by
// character, with Unicode's simple case folding; anything else byte by byte,
// with ASCII letters folded. Written with escapes: an editor may normalise
// the Kelvin and Ohm signs to the letters they look like.
TEST(WildcardMask, MatchesUtf8CharactersAndOtherBytes) {
  const MaskCase cases[] = {
      // "?" is one character: "é" is two bytes.
      {"caf\u00e9.txt", "caf?.txt", true},
      {"caf\u00e9.txt", "caf??.txt", false},
      {"\U00010400x", "?x", true},  // four bytes, one character
      {"\u00e9", "?", true},
      {"\u00e9\u00e9", "?", false},
      {"\u03a3", "??", false},
      // Letters of every script fold, by the simple (one to one) folding.
      {"\u00c9T\u00c9.txt", "*\u00e9t\u00e9*", true},
      {"\u00e9t\u00e9.txt", "\u00c9T\u00c9*", true},
      {"\u00e9", "\u00c9", true},
      {"\u0416\u0418\u0417\u041d\u042c", "\u0436\u0438\u0437\u043d\u044c", true},  // Cyrillic
      {"\u03a3", "\u03c3", true},
      {"\u03c2", "\u03c3", true},          // final sigma folds to sigma
      {"\u212a", "k", true},               // Kelvin sign
      {"\u2126", "\u03c9", true},          // Ohm sign
      {"\u1e9e", "\u00df", true},          // capital sharp s
      {"STRASSE", "stra\u00dfe", false},   // only the full folding makes ß "ss"
      {"\u01c4", "\u01c5", true},          // DŽ and its title case Dž
      {"\u13a0", "\uab70", true},          // Cherokee folds to its capitals
      {"\U00010400", "\U00010428", true},  // Deseret, four bytes
      {"\u0130", "i", false},              // dotted capital I folds only in Turkic
      {"\u017f", "s", true},               // long s
      {"\uff21", "\uff41", true},          // fullwidth A and a
      {"e\u0301", "\u00e9", false},        // no normalisation: two characters
      // Not well-formed UTF-8: one byte each, only ASCII letters fold.
      {"caf\xe9.txt", "caf?.txt", true},
      {"caf\xe9.txt", "CAF?.TXT", true},
      {"\xc3(bad", "?(bad", true},  // a lead byte without its follower
      {"\xc3(bad",
       "?"
       "?(bad",
       false},  // split: "??(" would be a trigraph
      {"\xff\xfe", "\xff?", true},
      {"\xc0\xafx", "??x", true},           // overlong "/"
      {"\xed\xa0\x80", "???", true},        // a surrogate
      {"\xf4\x90\x80\x80", "????", true},   // past U+10FFFF
      {"\xe9t\xe9", "\xc9T\xc9", false},    // Latin-1 letters do not fold
      {"\xe9t\xe9.txt", "\u00e9*", false},  // nor meet their UTF-8 form
      {"caf\xe9.txt", "caf\xe9*", true},
      // A mask that is not UTF-8 matches a UTF-8 name byte by byte.
      {"caf\u00e9", "caf\xc3?", true},  // "?" takes the second byte of "é"
      {"caf\u00e9", "caf\xc3", false},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\", mask \"" + c.mask + "\"");
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches);
  }
}

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::set<std::string> FoundByFind(const std::string& folder, const std::string& mask) {
  const std::string command = "LC_ALL=C.UTF-8 find " + ShellQuoted(folder) +
                              " -mindepth 1 -maxdepth 1 -iname " + ShellQuoted(mask) +
                              " -printf '%f\\0'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run find");
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, got);
  EXPECT_EQ(pclose(pipe), 0) << command;
  std::set<std::string> names;
  for (std::size_t start = 0, end; (end = output.find('\0', start)) != std::string::npos;
       start = end + 1) {
    names.insert(output.substr(start, end - start));
  }
  return names;
}

// What the window and quarrix-find list: the enumeration applies the mask.
std::set<std::string> Enumerated(const std::string& folder, const std::string& mask) {
  std::set<std::string> names;
  PatternEnumeration listed;
  TSearchRec record;
  for (bool found = listed.First(folder + "/" + mask, faAnyFile, record); found;
       found = EnumNext(record)) {
    if (record.Name != "." && record.Name != "..") names.insert(record.Name);
  }
  EnumClose(record);
  return names;
}

// GNU find -iname under a UTF-8 locale (glibc's fnmatch) also matches
// characters when the name and the mask are both well-formed UTF-8 and bytes
// otherwise, and folds with towlower, which agrees with the simple case
// folding on these names. Where the two part, the tables above have the
// case: towlower leaves the final sigma and the long s apart from sigma and
// s, and lowers the dotted capital I to i; and a mask of ASCII alone is
// first tried byte by byte, so that "??" also lists a name of one
// two-byte character such as a capital sigma. "*.*" and the brackets of find's
// patterns differ by design. All of these are left out here.
TEST(WildcardMask, ListsWhatFindListsOnUtf8AndOtherNames) {
  TempTree tree;
  for (const char* name :
       {"caf\u00e9.txt", "\u00c9T\u00c9.txt", "\u00e9t\u00e9.txt", "Stra\u00dfe", "STRASSE",
        "\u1e9e", "\u03c3", "\u03a3", "K", "k", "\u212a", "\u03a9", "\u03c9", "\u2126", "\u01c4",
        "\u01c5", "\u01c6", "\u13a0", "\uab70", "\U00010400", "\U00010428", "\uff21", "\uff41",
        "e\u0301", "na\u00efve.md", "\u65e5\u672c\u8a9e.txt",
        // Not UTF-8: Latin-1, stray and overlong bytes, a surrogate.
        "caf\xe9.txt", "\xe9t\xe9.txt", "\xc9T\xc9.txt", "\xff\xfe.bin", "\xc3(bad",
        "\xed\xa0\x80.txt", "\xc0\xaf.txt"}) {
    tree.AddFile(name);
  }
  const struct {
    const char* mask;
    std::size_t count;  // so that a find that matched nothing cannot pass
  } cases[] = {
      {"caf?.txt", 2},
      {"*\u00e9t\u00e9*", 2},
      {"\u00c9T\u00c9*", 2},
      {"*.TXT", 9},
      {"?", 18},
      {"???.txt", 6},
      {"\u03c3", 2},
      {"k", 3},
      {"\u212a", 3},
      {"\u03c9", 3},
      {"\u00df", 1},
      {"\u1e9e", 1},
      {"\u01c5", 3},
      {"\uab70", 2},
      {"\U00010428", 2},
      {"\uff41", 2},
      {"??.bin", 1},
      {"?(bad", 1},
      {"?"
       "?(bad",
       0},
      {"*\xe9*", 2},
      {"\xc9*", 1},
      {"NA\u00cfVE*", 1},
      {"*\u8a9e*", 1},
      {"straSSe", 1},
      {"\u00e9", 0},
      {"*", 33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("mask \"") + c.mask + "\"");
    const std::set<std::string> listed = Enumerated(tree.Root(), c.mask);
    EXPECT_EQ(listed, FoundByFind(tree.Root(), c.mask));
    EXPECT_EQ(listed.size(), c.count);
  }
}

// A backtracking matcher tries every way of sharing the name between the
// stars: on this mask that is beyond astronomical, and such a matcher never
// comes back, which the test run's time limit catches; one that keeps to
// the name's length answers at once.
TEST(WildcardMask, ManyStarsOnALongNameFinishAtOnce) {
  const std::string longName(10'000, 'a');
  EXPECT_FALSE(MatchesMask(longName, "*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(MatchesMask(longName + "b", "*a*a*a*a*a*a*a*b"));
  EXPECT_FALSE(MatchesMask(longName, "*?*?*?*?*?*?*?*?*?*?*b"));
  std::string longUtf8Name;
  for (int i = 0; i < 10'000; ++i) longUtf8Name += "\u00e9";
  EXPECT_FALSE(MatchesMask(longUtf8Name, "*\u00c9*\u00c9*\u00c9*\u00c9*\u00c9*\u00c9*\u00c9*b"));
  EXPECT_TRUE(
      MatchesMask(longUtf8Name + "B", "*\u00c9*\u00c9*\u00c9*\u00c9*\u00c9*\u00c9*\u00c9*b"));
}

}  // namespace
}  // namespace quarrix
