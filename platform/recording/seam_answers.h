// How platform.cpp's calls pass through a recording or a playback. Only
// platform.cpp calls these; everything else uses recording_session.h.
#pragma once

#include <cstdint>
#include <string>

// Each returns true when a playback answered (into `answer`); otherwise the
// live answer is used and, while recording, written down with Note...().
bool PlayTakeKey(std::string& answer);
bool PlayKeyDown(bool& held);
bool PlayClock(double& seconds);

void NoteTakeKey(const std::string& key);
void NoteKeyDown(bool held);
// The clock as the game sees it while recording: whole milliseconds.
double NoteClock(double seconds);

// Every PauseMs: checks or writes the fingerprint and the pause, and during a
// playback waits as the viewer asks, with `backendPause`, instead of `ms`.
void PassPause(int32_t ms, void (*backendPause)(int32_t));
