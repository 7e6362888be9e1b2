#include "platform/sdl/sound_library_messages.h"

#ifdef QUENK_HAS_ALSA
#include <alsa/asoundlib.h>

namespace {

// SDL loads the same libasound.so.2, so this handler is the one it reports to.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietSoundLibraries() {
  snd_lib_error_set_handler(IgnoreAlsaError);
}
#else
void QuietSoundLibraries() {}
#endif
