// The program's guard in front of libxkbcommon: a null keymap or state, as
// SDL 2.26's Wayland driver passes for a keyboard whose keymap has not come
// yet, gives "no symbols" instead of a crash; a layout that libxkbcommon
// reads as negative, as SDL passes before the keyboard's layout is named,
// wraps into the key's layouts; a real keymap otherwise gets libxkbcommon's
// own answers.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

#include "platform/sdl/xkb_guard.h"

namespace {

constexpr xkb_keycode_t kSpaceKeycode = 65;  // evdev's 57, plus X's 8

TEST(XkbGuardTest, NullKeymapOrStateHasNoSymbols) {
  const xkb_keysym_t* syms = reinterpret_cast<const xkb_keysym_t*>(1);
  EXPECT_EQ(xkb_keymap_key_get_syms_by_level(nullptr, kSpaceKeycode, 0, 0, &syms), 0);
  EXPECT_EQ(syms, nullptr);
  syms = reinterpret_cast<const xkb_keysym_t*>(1);
  EXPECT_EQ(xkb_state_key_get_syms(nullptr, kSpaceKeycode, &syms), 0);
  EXPECT_EQ(syms, nullptr);
  EXPECT_EQ(xkb_keymap_key_repeats(nullptr, kSpaceKeycode), 0);
  EXPECT_EQ(xkb_state_update_mask(nullptr, 1, 0, 0, 0, 0, 1), 0);
  int visited = 0;
  xkb_keymap_key_for_each(
      nullptr, [](xkb_keymap*, xkb_keycode_t, void* data) { ++*static_cast<int*>(data); },
      &visited);
  EXPECT_EQ(visited, 0);
}

using Context = std::unique_ptr<xkb_context, decltype(&xkb_context_unref)>;
using Keymap = std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)>;

// The system's default keymap (one layout).
Keymap DefaultKeymap(xkb_context* context) {
  return Keymap(xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS),
                xkb_keymap_unref);
}

TEST(XkbGuardTest, RealKeymapIsAnsweredByLibxkbcommon) {
  KeepXkbGuard();
  const Context context(xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref);
  ASSERT_TRUE(context);
  const Keymap keymap = DefaultKeymap(context.get());
  ASSERT_TRUE(keymap) << "no keymap from the system's XKB data (xkb-data)";
  const xkb_keysym_t* syms = nullptr;
  ASSERT_EQ(xkb_keymap_key_get_syms_by_level(keymap.get(), kSpaceKeycode, 0, 0, &syms), 1);
  EXPECT_EQ(syms[0], static_cast<xkb_keysym_t>(XKB_KEY_space));
  EXPECT_EQ(xkb_keymap_key_repeats(keymap.get(), kSpaceKeycode), 1);
  int visited = 0;
  xkb_keymap_key_for_each(
      keymap.get(), [](xkb_keymap*, xkb_keycode_t, void* data) { ++*static_cast<int*>(data); },
      &visited);
  EXPECT_GT(visited, 100);
  const std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap.get()),
                                                                     xkb_state_unref);
  const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
  EXPECT_NE(xkb_state_update_mask(state.get(), 1u << shift, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(xkb_state_key_get_syms(state.get(), kSpaceKeycode, &syms), 1);
  EXPECT_EQ(syms[0], static_cast<xkb_keysym_t>(XKB_KEY_space));
}

// Debian 12's libxkbcommon wrapped these one past the last layout and read
// beyond the key's layouts.
TEST(XkbGuardTest, LayoutReadAsNegativeWrapsIntoTheKeysLayouts) {
  const Context context(xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref);
  ASSERT_TRUE(context);
  const Keymap keymap = DefaultKeymap(context.get());
  ASSERT_TRUE(keymap) << "no keymap from the system's XKB data (xkb-data)";
  ASSERT_EQ(xkb_keymap_num_layouts_for_key(keymap.get(), kSpaceKeycode), 1u);
  for (const xkb_layout_index_t layout :
       {XKB_LAYOUT_INVALID, xkb_layout_index_t{0xfffffffe}, xkb_layout_index_t{0x80000000}}) {
    const xkb_keysym_t* syms = nullptr;
    ASSERT_EQ(xkb_keymap_key_get_syms_by_level(keymap.get(), kSpaceKeycode, layout, 0, &syms), 1)
        << "layout " << layout;
    EXPECT_EQ(syms[0], static_cast<xkb_keysym_t>(XKB_KEY_space)) << "layout " << layout;
  }
}

}  // namespace
