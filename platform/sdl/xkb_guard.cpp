#include "platform/sdl/xkb_guard.h"

#include <dlfcn.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>

namespace {

// libxkbcommon's own definition of `name`, looked up once.
template <typename Function>
Function Real(Function, const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// SDL 2.26 looks a virtual keyboard's keys up in its current layout, which
// is XKB_LAYOUT_INVALID until the compositor first names the layout; a key
// held as the keyboard enters comes before that. libxkbcommon before 1.10
// wraps such a layout, negative as it reads it, to one past the key's last
// and reads beyond the key's layouts (a crash, often). Wrapped here as
// libxkbcommon 1.10 wraps it.
xkb_layout_index_t WrapLayout(xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout) {
  const auto asRead = static_cast<int32_t>(layout);
  const auto count = static_cast<int32_t>(xkb_keymap_num_layouts_for_key(keymap, key));
  if (asRead >= 0 || count == 0) return layout;  // no layouts: libxkbcommon finds no symbols
  const int32_t remainder = asRead % count;      // in (-count, 0]
  return static_cast<xkb_layout_index_t>(remainder == 0 ? 0 : count + remainder);
}

}  // namespace

extern "C" {

int xkb_keymap_key_get_syms_by_level(struct xkb_keymap* keymap, xkb_keycode_t key,
                                     xkb_layout_index_t layout, xkb_level_index_t level,
                                     const xkb_keysym_t** syms_out) {
  static const auto real = Real(&xkb_keymap_key_get_syms_by_level, __func__);
  if (!keymap || !real) {
    if (syms_out) *syms_out = nullptr;
    return 0;
  }
  return real(keymap, key, WrapLayout(keymap, key, layout), level, syms_out);
}

void xkb_keymap_key_for_each(struct xkb_keymap* keymap, xkb_keymap_key_iter_t iter, void* data) {
  static const auto real = Real(&xkb_keymap_key_for_each, __func__);
  if (keymap && real) real(keymap, iter, data);
}

int xkb_keymap_key_repeats(struct xkb_keymap* keymap, xkb_keycode_t key) {
  static const auto real = Real(&xkb_keymap_key_repeats, __func__);
  return keymap && real ? real(keymap, key) : 0;
}

enum xkb_state_component xkb_state_update_mask(
    struct xkb_state* state, xkb_mod_mask_t depressed_mods, xkb_mod_mask_t latched_mods,
    xkb_mod_mask_t locked_mods, xkb_layout_index_t depressed_layout,
    xkb_layout_index_t latched_layout, xkb_layout_index_t locked_layout) {
  static const auto real = Real(&xkb_state_update_mask, __func__);
  if (!state || !real) return static_cast<enum xkb_state_component>(0);
  return real(state, depressed_mods, latched_mods, locked_mods, depressed_layout, latched_layout,
              locked_layout);
}

int xkb_state_key_get_syms(struct xkb_state* state, xkb_keycode_t key,
                           const xkb_keysym_t** syms_out) {
  static const auto real = Real(&xkb_state_key_get_syms, __func__);
  if (!state || !real) {
    if (syms_out) *syms_out = nullptr;
    return 0;
  }
  return real(state, key, syms_out);
}

}  // extern "C"

void KeepXkbGuard() {}
