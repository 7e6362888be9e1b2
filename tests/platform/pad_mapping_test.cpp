// A gamepad's buttons and stick as the keyboard keys they stand for: held
// while held, typed once per press, whichever pad presses them.
#include "platform/input/pad_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/keys.h"

namespace {

// Checks that gamepad buttons and the stick act as keyboard keys, both held in a KeyTable and
// typed into a KeyQueue. Each test hands ReadPads the states of the connected pads; the PadReading
// kept between calls lets it tell a new press from one that goes on. Held codes and typed keys are
// then compared separately.
constexpr int kScanY = 21;
constexpr int kScanN = 49;

PadState Pressing(std::initializer_list<PadButton> buttons) {
  PadState pad;
  for (const PadButton button : buttons) pad.pressed[button] = true;
  return pad;
}

// Positive y points down: 0.8 holds the down arrow.
PadState Stick(float x, float y) {
  PadState pad;
  pad.stickX = x;
  pad.stickY = y;
  return pad;
}

std::vector<int> HeldCodes(const KeyTable& table) {
  std::vector<int> codes;
  for (int code = 0; code < kScanCodes; ++code) {
    if (KeyHeld(table, code)) codes.push_back(code);
  }
  return codes;
}

// Empties the queue, so a later call shows only what was typed since.
std::vector<std::string> Typed(KeyQueue& queue) {
  std::vector<std::string> keys;
  for (std::string key = PopKey(queue); !key.empty(); key = PopKey(queue)) keys.push_back(key);
  return keys;
}

// Keeps all three together across reads. A fresh PadReading for each read would make a held button
// look newly pressed every time.
struct Pads {
  PadReading reading;
  KeyTable table;
  KeyQueue queue;

  std::vector<int> Read(std::vector<PadState> pads) {
    ReadPads(pads, reading, table, queue);
    return HeldCodes(table);
  }
};

struct MappingCase {
  const char* what;
  PadState pad;
  std::vector<int> held;
  std::vector<std::string> typed;
};

TEST(PadMappingTest, EachButtonAndStickHoldsAndTypesItsKey) {
  // A stick at 0.45 on both axes gives nothing, while 0.7 on both holds two arrows at once.
  const MappingCase cases[] = {
      {"nothing", PadState{}, {}, {}},
      {"pad up", Pressing({kPadUp}), {kScanUp}, {std::string(kKeyUp)}},
      {"pad down", Pressing({kPadDown}), {kScanDown}, {std::string(kKeyDown)}},
      {"pad left", Pressing({kPadLeft}), {kScanLeft}, {std::string(kKeyLeft)}},
      {"pad right", Pressing({kPadRight}), {kScanRight}, {std::string(kKeyRight)}},
      {"bottom button", Pressing({kPadSouth}), {kScanSpace}, {" "}},
      {"right button", Pressing({kPadEast}), {kScanEscape}, {"\x1b"}},
      {"Start", Pressing({kPadStart}), {kScanEscape}, {"\x1b"}},
      {"top button", Pressing({kPadNorth}), {kScanY}, {"y"}},
      {"left button", Pressing({kPadWest}), {kScanN}, {"n"}},
      {"stick left", Stick(-1.0F, 0.1F), {kScanLeft}, {std::string(kKeyLeft)}},
      {"stick down", Stick(0.0F, 0.8F), {kScanDown}, {std::string(kKeyDown)}},
      {"stick at a diagonal",
       Stick(0.7F, -0.7F),
       {kScanUp, kScanRight},
       {std::string(kKeyUp), std::string(kKeyRight)}},
      {"stick within the dead zone", Stick(0.45F, -0.45F), {}, {}},
  };
  for (const MappingCase& c : cases) {
    Pads pads;
    EXPECT_EQ(pads.Read({c.pad}), c.held) << c.what;
    EXPECT_EQ(Typed(pads.queue), c.typed) << c.what;
  }
}

TEST(PadMappingTest, AHeldButtonTypesOnceAndIsReleasedWithItsPad) {
  Pads pads;
  const PadState holding = Pressing({kPadSouth, kPadRight});
  pads.Read({holding});
  EXPECT_EQ(pads.Read({holding}), (std::vector<int>{kScanSpace, kScanRight}));
  // Two reads with the same buttons down type each key once. The right arrow comes first although
  // the button for space was listed first.
  EXPECT_EQ(Typed(pads.queue), (std::vector<std::string>{std::string(kKeyRight), " "}));
  // The pad unplugged: nothing stays held, and plugging it back types again.
  EXPECT_EQ(pads.Read({}), std::vector<int>{});
  pads.Read({holding});
  EXPECT_EQ(Typed(pads.queue).size(), 2U);
}

TEST(PadMappingTest, TwoPadsHoldWhatEitherHoldsAndAKeyHeldByBothTypesOnce) {
  Pads pads;
  pads.Read({Pressing({kPadSouth}), PadState{}});
  EXPECT_EQ(pads.Read({Pressing({kPadSouth}), Pressing({kPadSouth, kPadUp})}),
            (std::vector<int>{kScanSpace, kScanUp}));
  EXPECT_EQ(Typed(pads.queue), (std::vector<std::string>{" ", std::string(kKeyUp)}));
  // The first pad lets go, but the second still holds the button, so the space key stays down.
  EXPECT_EQ(pads.Read({PadState{}, Pressing({kPadSouth})}), std::vector<int>{kScanSpace});
}

}  // namespace
