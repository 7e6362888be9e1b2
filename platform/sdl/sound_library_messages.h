// The sound libraries' own complaints, kept off standard error: without a
// sound card ALSA writes eight lines of its configuration's errors when SDL
// looks for a device. The beeper says in one line that there is no sound.
#pragma once

void QuietSoundLibraries();
