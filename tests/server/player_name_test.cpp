#include <gtest/gtest.h>

#include "server/player_name.h"

namespace {

struct NameCase {
  const char* name;
  bool accepted;
};

TEST(PlayerNameTest, AcceptsPlainNamesAndRefusesWhatHasNoPlaceInOne) {
  const std::string twentyFour(24, 'x'), twentyFive(25, 'x');
  const std::string nul("a\0b", 3);
  const NameCase cases[] = {
      {"Ann", true},
      {"Zoë Ødegård", true},
      {"李小龍", true},
      {twentyFour.c_str(), true},
      {"ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ", true},  // 24 characters in 48 bytes
      {"", false},
      {"   ", false},
      {" Ann", false},
      {"Ann ", false},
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
       false},  // zero-width space
      {"<b>Ann</b>", false},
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

}  // namespace
