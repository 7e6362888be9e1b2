/*
 * Turns the state of the pads into one set of PadKey bits, and that into held scan codes and typed
 * keys. PadKeysOf joins a pad's stick and buttons; ReadPads joins the pads and compares the result
 * with the last one, kept in PadReading. The same PadReading must be passed each time, or held
 * keys would be typed again.
 */
#include "platform/input/pad_mapping.h"

#include <string_view>

#include "platform/input/keys.h"

namespace {

struct PadKeyMeaning {
  PadKey key;
  int scanCode;
  std::string_view typed;
};

constexpr int kScanY = 21;
constexpr int kScanN = 49;

constexpr PadKeyMeaning kMeanings[] = {
    {kPadKeyUp, kScanUp, kKeyUp},
    {kPadKeyDown, kScanDown, kKeyDown},
    {kPadKeyLeft, kScanLeft, kKeyLeft},
    {kPadKeyRight, kScanRight, kKeyRight},
    {kPadKeySpace, kScanSpace, kKeySpace},
    {kPadKeyEscape, kScanEscape, kKeyEscape},
    {kPadKeyYes, kScanY, "y"},
    {kPadKeyNo, kScanN, "n"},
};

constexpr std::pair<PadButton, PadKey> kButtonKeys[] = {
    {kPadUp, kPadKeyUp},        {kPadDown, kPadKeyDown},   {kPadLeft, kPadKeyLeft},
    {kPadRight, kPadKeyRight},  {kPadSouth, kPadKeySpace}, {kPadEast, kPadKeyEscape},
    {kPadStart, kPadKeyEscape}, {kPadNorth, kPadKeyYes},   {kPadWest, kPadKeyNo},
};

unsigned StickKeys(float x, float y) {
  unsigned keys = 0;
  if (x <= -kStickDeadZone) keys |= kPadKeyLeft;
  if (x >= kStickDeadZone) keys |= kPadKeyRight;
  if (y <= -kStickDeadZone) keys |= kPadKeyUp;
  if (y >= kStickDeadZone) keys |= kPadKeyDown;
  return keys;
}

}  // namespace

unsigned PadKeysOf(const PadState& pad) {
  unsigned keys = StickKeys(pad.stickX, pad.stickY);
  for (const auto& [button, key] : kButtonKeys) {
    if (pad.pressed[button]) keys |= key;
  }
  return keys;
}

void ReadPads(std::span<const PadState> pads, PadReading& reading, KeyTable& table,
              KeyQueue& queue) {
  unsigned held = 0;
  for (const PadState& pad : pads) held |= PadKeysOf(pad);
  // Bits held now but not last time: with Up held (1) and Space then added (17), this is 16, so
  // only Space is typed.
  const unsigned pressed = held & ~reading.held;
  reading.held = held;
  // This clears the whole table, including keys that another source has set in it.
  ReleaseAllKeys(table);
  for (const PadKeyMeaning& meaning : kMeanings) {
    if ((held & meaning.key) != 0) SetKeyHeld(table, meaning.scanCode, true);
    if ((pressed & meaning.key) != 0) PushKey(queue, meaning.typed);
  }
}
