/*
 * Checks which player names are accepted, what form they are kept in and which of them count as
 * the same name. NameProblem gives an empty text for a good name; ReadPlayerName gives the problem
 * or else the normalised name and a skeleton, a key that look-alikes share. The tests go from
 * plain accept and refuse cases, through names that imitate another, to the comparison of
 * skeletons. Odd characters are mostly written as UTF-8 bytes, since many are invisible.
 */
#include "server/player_name.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
  const char* name;
  bool accepted;
};

TEST(PlayerNameTest, AcceptsPlainNamesAndRefusesWhatHasNoPlaceInOne) {
  // The last length accepted and the first refused. Both strings must outlive the table, which
  // holds only their c_str() pointers.
  const std::string twentyFour(24, 'x'), twentyFive(25, 'x');
  // The length is given because a plain literal would end at the zero byte; for the same reason
  // this name is checked apart from the table.
  const std::string nul("a\0b", 3);
  const NameCase cases[] = {
      {"Ann", true},
      {"Zoë Ødegård", true},
      {"李小龍", true},
      {"Ann Lee-Smith 2", true},
      {"Ивана", true},  // one script, not mixed
      {"Ahmed أحمد", true},
      {twentyFour.c_str(), true},
      {"ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ", true},  // 24 characters in 48 bytes
      {"", false},
      {"   ", false},
      {" Ann", false},
      {"Ann ", false},
      {"Ann  Lee", false},  // shown as one space
      {twentyFive.c_str(), false},
      {"Ann\nBob", false},
      {"Ann\tBob", false},
      {"Ann\x7f", false},
      {"Ann\xc2\x85", false},  // NEL, a C1 control
      {"\xe2\x80\xae"
       "nnA",
       false},  // right-to-left override
      {"a\xe2\x80\x8b"
       "b",
       false},                         // zero-width space
      {"Ann\xee\x80\x80", false},      // U+E000, private use
      {"Ann\xf3\xb0\x80\x80", false},  // U+F0000, private use
      {"Ann\xcd\xb8", false},          // U+0378, unassigned
      {"Ann\xe1\x9a\x80Lee", false},   // an Ogham space mark
      {"<b>Ann</b>", false},
      {"\xef\xbc\x9c"
       "b\xef\xbc\x9e",
       false},  // full-width < and >: markup once normalised
      {"Ann &amp;", false},
      {"\"Ann\"", false},
      {"Ann'", false},
      {"\xff\xfe", false},      // not UTF-8
      {"\xc0\xaf", false},      // an overlong '/'
      {"\xed\xa0\x80", false},  // a surrogate
      {"Ann\xe2\x82", false},   // cut short
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(NameProblem(c.name).empty(), c.accepted) << "name: " << c.name;
  EXPECT_FALSE(NameProblem(nul).empty());
}

// Each way found to make a second "Alice" that reads as the first.
TEST(PlayerNameTest, RefusesEveryLookAlikeOfAPlainName) {
  // One letter and 23 marks make 24 characters, within the length limit, so the refusal has to
  // come from the marks.
  std::string piled = "a";
  for (int i = 0; i < 23; ++i) piled += "\xcc\x81";  // U+0301, an acute accent
  // Some literals are split after an escape because a hex escape takes in every hex digit that
  // follows: "\xadce" would read as one number, not as a byte and "ce".
  const std::pair<const char*, std::string> cases[] = {
      {"Cyrillic capital A", "\xd0\x90lice"},
      {"no-break space after", "Alice\xc2\xa0"},
      {"soft hyphen inside",
       "Ali\xc2\xad"
       "ce"},
      {"Arabic letter mark after", "Alice\xd8\x9c"},
      {"tag character after", "Alice\xf3\xa0\x81\x81"},   // U+E0041
      {"variation selector after", "Alice\xef\xb8\x8f"},  // U+FE0F
      {"combining grapheme joiner after", "Alice\xcd\x8f"},
      {"23 marks on one letter", piled},
      {"three marks on one letter", "a\xcc\x81\xcc\x82\xcc\x83"},
      {"two marks on an accented letter", "\xc3\xa1\xcc\x82\xcc\x83"},
      {"one mark twice", "Alice\xcc\x81\xcc\x81"},
      {"a dot hidden on i",
       "Ali\xcc\x87"
       "ce"},
      {"Greek omicron among Latin",
       "B\xce\xbf"
       "b"},
  };
  for (const auto& [what, name] : cases) {
    const PlayerName read = ReadPlayerName(name);
    EXPECT_FALSE(read.problem.empty()) << what;
    // A refused name leaves both fields empty, so nothing half-read can be stored or compared.
    EXPECT_TRUE(read.name.empty() && read.skeleton.empty()) << what;
  }
  // Two different marks on a letter are the most accepted. The accented letter refused above
  // counts its own accent, which makes three with the two added.
  for (const char* fine : {"a\xcc\x81\xcc\x82", "Vi\xe1\xbb\x87t"})  // two marks; "Việt"
    EXPECT_EQ(NameProblem(fine), "") << fine;
  EXPECT_EQ(ReadPlayerName("Ann\xe3\x80\x80Lee").name, "Ann Lee") << "an ideographic space";
}

TEST(PlayerNameTest, KeepsTheNormalFormAndGivesLookAlikesOneSkeleton) {
  const PlayerName alice = ReadPlayerName("Alice");
  ASSERT_EQ(alice.problem, "");
  EXPECT_EQ(alice.name, "Alice");
  const std::pair<const char*, const char*> same[] = {
      {"full-width letters", "\xef\xbc\xa1\xef\xbd\x8c\xef\xbd\x89\xef\xbd\x83\xef\xbd\x85"},
      {"capital I for l", "AIice"},
      {"digit one for l", "A1ice"},
  };
  for (const auto& [what, name] : same) {
    const PlayerName read = ReadPlayerName(name);
    ASSERT_EQ(read.problem, "") << what;
    EXPECT_EQ(read.skeleton, alice.skeleton) << what;
  }
  EXPECT_EQ(ReadPlayerName("\xef\xbc\xa1lice").name, "Alice") << "kept in NFKC";
  // An e followed by U+0308 becomes the single character U+00EB.
  EXPECT_EQ(ReadPlayerName("Zoe\xcc\x88").name, "Zo\xc3\xab") << "composed";
  // The skeleton keeps case and spaces apart: "alice" and "Al ice" are other names than "Alice".
  for (const char* other : {"Alicia", "alice", "Al ice", "Bob"})
    EXPECT_NE(ReadPlayerName(other).skeleton, alice.skeleton) << other;
}

}  // namespace
