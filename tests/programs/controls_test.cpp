// Every telling of the controls agrees with their one table
// (platform/input/controls.h): the pad mapping itself, the manual page,
// README.md, the web page's help line, touch buttons and gamepad buttons, and
// the instructions screen. A key added to the table and not to a copy, or a
// pad button renumbered under the scripts, fails here with the copy's name.
#include "platform/input/controls.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/screens/instructions_screen.h"
#include "platform/headless/headless.h"
#include "platform/screen_text.h"

namespace {

// A missing file is recorded as a failure but does not stop the test: the empty text that comes
// back then fails the caller's own comparisons as well. ASSERT_TRUE cannot be used here, since it
// returns from the function without a value.
std::string SourceFile(const std::string& path) {
  std::ifstream file(std::string(QUENK_SOURCE_DIR) + "/" + path);
  EXPECT_TRUE(file) << path << " is missing";
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Splits at "\n" alone. A last line without a newline still counts, and a "\r" stays on its line,
// so a file with CRLF endings would fail the exact line matches that ManualEntries and
// ReadmeColumn make.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Keeps the table's order, which the comparisons with the manual page and README.md depend on.
std::vector<std::string> KeyNames() {
  std::vector<std::string> names;
  for (const KeyControl& control : kKeyControls) names.emplace_back(control.keys);
  return names;
}

std::vector<std::string> PadNames() {
  std::vector<std::string> names;
  for (const PadControl& control : kPadControls) names.emplace_back(control.buttons);
  return names;
}

// Gives the key bits one button holds when pressed alone. The number may come from a script, as in
// the touch test, so the checked `at` turns one out of range into an exception instead of a stray
// write.
unsigned KeysOfButton(int button) {
  PadState pad;
  pad.pressed.at(static_cast<size_t>(button)) = true;
  return PadKeysOf(pad);
}

// Checks the table both ways: a row's padKeys must be the union of what its buttons hold, and each
// button number below kPadButtons must turn up in some row.
TEST(ControlsTest, PadRowsHoldTheKeysTheyStandFor) {
  std::array<bool, kPadButtons> named{};
  for (const PadControl& control : kPadControls) {
    SCOPED_TRACE(control.buttons);
    unsigned held = 0;
    for (PadButton button : control.pressed) {
      // The filler has to be passed over before it is used as an index into `named` or the pad.
      if (button == kNoPadButton) continue;
      named.at(button) = true;
      const unsigned keys = KeysOfButton(button);
      // Checked per button because in a row of several the others could make up the whole mask and
      // hide one that holds nothing.
      EXPECT_NE(keys, 0U) << "button " << button << " holds nothing";
      held |= keys;
    }
    EXPECT_EQ(held, control.padKeys);
  }
  for (int button = 0; button < kPadButtons; ++button) {
    EXPECT_TRUE(named.at(static_cast<size_t>(button))) << "button " << button << " is in no row";
  }
}

// The name line of each ".TP" entry in one section, roff taken away:
// .BR Y " / " N  ->  Y / N
std::vector<std::string> ManualEntries(const std::string& page, const std::string& section) {
  // The quoted form comes first so that a quoted piece with spaces stays whole: Y " / " N splits
  // into Y, " / " and N, which join to "Y / N".
  const std::regex quoted(R"re("([^"]*)"|(\S+))re");
  std::vector<std::string> entries;
  bool inside = false;
  bool nameNext = false;
  for (const std::string& line : Lines(page)) {
    // Any heading line switches the state, so the section ends at the next .SH. The name must
    // match to the end of the line.
    if (line.starts_with(".SH")) inside = line == ".SH " + section;
    if (!inside) continue;
    if (nameNext) {
      std::string name;
      // Drops the macro, such as .BR. On a line without a space, find gives npos, and npos + 1
      // wraps to 0, so the whole line is kept.
      const std::string words = line.substr(line.find(' ') + 1);
      for (std::sregex_iterator it(words.begin(), words.end(), quoted), end; it != end; ++it) {
        name += (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
      }
      // Roff writes a plain hyphen as \-, while the table has the bare character.
      entries.push_back(std::regex_replace(name, std::regex(R"(\\-)"), "-"));
    }
    // Set after the name is read, so only the line directly below .TP is taken as a name and the
    // description under it is ignored.
    nameNext = line == ".TP";
  }
  return entries;
}

// The first column of the Markdown table under `heading`.
std::vector<std::string> ReadmeColumn(const std::string& readme, const std::string& heading) {
  std::vector<std::string> cells;
  bool inside = false;
  for (const std::string& line : Lines(readme)) {
    if (line == heading) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (!line.starts_with("|")) {
      // The first line outside the table ends it, but only once a cell has been read.
      if (!cells.empty()) break;
      continue;
    }
    // For "| Y / N | yes |" the next " |" is at 7, so 5 characters from 2 give "Y / N". The "|---"
    // rule may have no " |"; the length is then huge, substr stops at the line's end, and the
    // result is thrown away below.
    const std::string cell = line.substr(2, line.find(" |", 2) - 2);
    if (!line.starts_with("|---")) cells.push_back(cell);
  }
  return cells;
}

// Whole vectors are compared, so a missing, extra, misspelled or swapped name fails alike.
TEST(ControlsTest, ManualPageAndReadmeNameEveryControlInOrder) {
  const std::string page = SourceFile("data/quenk.6.in");
  EXPECT_EQ(ManualEntries(page, "KEYS"), KeyNames()) << "data/quenk.6.in, KEYS";
  EXPECT_EQ(ManualEntries(page, "GAMEPAD"), PadNames()) << "data/quenk.6.in, GAMEPAD";

  const std::string readme = SourceFile("README.md");
  EXPECT_EQ(ReadmeColumn(readme, "| key | what it does |"), KeyNames()) << "README.md's keys";
  EXPECT_EQ(ReadmeColumn(readme, "| pad | key |"), PadNames()) << "README.md's pad";
}

// help.js's line `name: "text",`.
std::string WebHelpLine(const std::string& script, const std::string& name) {
  std::smatch match;
  // The leading newline ties the name to the start of a line, so the same word inside another text
  // is not taken. The text ends at the first double quote.
  const std::regex line("\\n\\s*" + name + ": \"([^\"]*)\"");
  EXPECT_TRUE(std::regex_search(script, match, line)) << "help.js has no " << name << " line";
  return match[1].str();
}

TEST(ControlsTest, WebHelpLinesNameEveryControl) {
  const std::string script = SourceFile("platform/web/help.js");
  const std::string keys = WebHelpLine(script, "keys");
  for (const KeyControl& control : kKeyControls) {
    // Keys with no web text are not expected in the help line. Order is not checked here, only
    // presence.
    if (control.web.empty()) continue;
    EXPECT_NE(keys.find(control.web), std::string::npos) << keys << " lacks " << control.web;
  }
  const std::string pad = WebHelpLine(script, "pad");
  for (const PadControl& control : kPadControls) {
    EXPECT_NE(pad.find(control.web), std::string::npos) << pad << " lacks " << control.web;
  }
}

unsigned PadKeysOfControl(Control wanted) {
  for (const PadControl& control : kPadControls) {
    if (control.control == wanted) return control.padKeys;
  }
  ADD_FAILURE() << "no pad row for a control";
  return 0;
}

// touch.js numbers its buttons and directions by PadButton, by hand.
TEST(ControlsTest, TouchControlsUseThePadButtonNumbers) {
  const std::string script = SourceFile("platform/web/touch.js");
  const std::map<std::string, PadButton> directions = {
      {"kUp", kPadUp}, {"kDown", kPadDown}, {"kLeft", kPadLeft}, {"kRight", kPadRight}};
  // Collects the bits the script's mask must have: directions numbered 4 to 7, for instance, would
  // need 0xf0. A renumbered direction thus has to be changed in the mask too.
  unsigned directionBits = 0;
  for (const auto& [name, button] : directions) {
    std::smatch match;
    ASSERT_TRUE(std::regex_search(script, match, std::regex(name + R"(: 1 << (\d+))"))) << name;
    EXPECT_EQ(std::stoi(match[1]), button) << "touch.js's " << name;
    directionBits |= 1U << button;
  }
  std::smatch mask;
  // Accepts lowercase hex digits only. With base 16, stoul reads past the 0x prefix itself.
  ASSERT_TRUE(std::regex_search(script, mask, std::regex(R"(held & (0x[0-9a-f]+))")));
  EXPECT_EQ(std::stoul(mask[1], nullptr, 16), directionBits) << "touch.js's direction bits";

  // These are compared by the keys they hold rather than by button number, so any pad button with
  // exactly the same keys would pass.
  const std::map<std::string, unsigned> buttons = {
      {"touch-grip", PadKeysOfControl(Control::kGrip)},
      {"touch-escape", PadKeysOfControl(Control::kQuit)},
      {"touch-yes", kPadKeyYes},
      {"touch-no", kPadKeyNo}};
  for (const auto& [id, keys] : buttons) {
    std::smatch match;
    // The pattern needs data-pad directly before id, so swapping the two attributes in the
    // script's markup fails here.
    ASSERT_TRUE(
        std::regex_search(script, match, std::regex("data-pad=\"(\\d+)\" id=\"" + id + "\"")))
        << id;
    EXPECT_EQ(KeysOfButton(std::stoi(match[1])), keys) << "touch.js's " << id;
  }
}

// gamepad.js reads PadButton n from the standard Gamepad mapping's button
// kButtons[n]; the numbers are the mapping's own (W3C Gamepad, "standard").
TEST(ControlsTest, GamepadScriptReadsEachPadButtonFromItsStandardButton) {
  const std::map<PadButton, int> standard = {
      {kPadSouth, 0}, {kPadEast, 1},  {kPadWest, 2},  {kPadNorth, 3},  {kPadStart, 9},
      {kPadUp, 12},   {kPadDown, 13}, {kPadLeft, 14}, {kPadRight, 15},
  };
  std::smatch match;
  const std::string script = SourceFile("platform/web/gamepad.js");
  ASSERT_TRUE(std::regex_search(script, match, std::regex(R"(kButtons: \[([0-9, ]*)\])")));
  std::vector<int> numbers;
  std::istringstream list(match[1].str());
  // stoi skips the space after a comma but throws on a piece that is only spaces, as a trailing ",
  // " would leave.
  for (std::string number; std::getline(list, number, ',');) numbers.push_back(std::stoi(number));
  // Must stop the test when it fails, because the loop below indexes `numbers` by PadButton. It
  // also catches a button added on one side only.
  ASSERT_EQ(numbers.size(), standard.size()) << "gamepad.js's kButtons";
  for (const auto& [button, number] : standard) {
    EXPECT_EQ(numbers.at(static_cast<size_t>(button)), number) << "PadButton " << button;
  }
}

// The instructions screen is drawn as it stands (the recorded games'
// fixtures fingerprint it), not from the table: its grip line must name the
// grip's key.
TEST(ControlsTest, InstructionsScreenNamesTheGripKey) {
  UseHeadlessBackend();
  ShowInstructions = -1;
  // Typed ahead, since the call below runs on this same thread and the test cannot type once it
  // has begun.
  HeadlessType(" ");
  ShowInstructionsScreen();
  std::string grip;
  for (const KeyControl& control : kKeyControls) {
    if (control.control == Control::kGrip) grip = control.keys;
  }
  // The screen prints the key in capitals: a table entry "g" would be looked for as "use G KEY
  // to".
  for (char& letter : grip) letter = static_cast<char>(std::toupper(letter));
  EXPECT_NE(ScreenText().find("use " + grip + " KEY to"), std::string::npos) << ScreenText();
}

}  // namespace
