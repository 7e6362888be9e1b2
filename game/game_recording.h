// One game's recording: from the first stage's set-up to the end of the game
// (the title and instructions are not part of it). The game records itself
// when asked; a recording replays on whatever backend is installed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/recording/recording_session.h"

// From now on every game records itself and hands its recording's bytes to
// `onGame` once it has ended (nullptr: games are not recorded). A daily
// challenge records itself whether asked or not; `onGame` still decides
// where it goes.
void RecordEveryGame(std::function<void(std::string recording)> onGame);

// Around PlayGame() in the program flow.
void BeginGameRecording();
void EndGameRecording();

struct ReplayedGame {
  bool whole = false;  // replayed whole and consistent
  std::string reason;  // one line when not whole
  int32_t score = 0;
  int32_t stage = 0;        // the stage reached
  int64_t ticks = 0;        // the pauses replayed (a stage tick is one)
  std::string day;          // the daily challenge's day, "" for the ordinary game
  std::string gameVersion;  // from the recording
  int64_t playedAt = 0;     // from the recording: UTC seconds at its start, 0 if not said
};

// Replays one game's recording on the installed backend, from the state the
// game started in, and leaves the program's state as the game ended it.
ReplayedGame ReplayGame(std::string_view recording, const PlaybackLimits& limits);

// The same for a game still being played: its answers come from `source`
// as they arrive (StartLivePlayback); `header` is the stream's.
ReplayedGame ReplayLiveGame(const RecordingHeader& header, const PlaybackLimits& limits,
                            LiveSource source);

// True when a fresh run of the program could have started a game in the
// recording's carried state: every value in its range, and those a game
// start resets whatever they are; else false with a one-line reason.
bool CarriedStatePossible(const RecordingHeader& header, std::string& reason);

// The recording put in the one form every recording of the same game has:
// what makes no difference to the game (the clock's start (1), the time of play (0),
// the values a game start resets, a daily's random position) set to one
// value, the format the newest. False, with a reason, when the carried
// state is not possible.
bool CanonicalGame(Recording& recording, std::string& reason);

// For a program that cannot unwind the game (the web page's build has no
// exceptions): once set, a replay that stops before the game's end hands its
// account to `stopped`, which must not return, instead of returning it from
// ReplayGame.
using ReplayStoppedHandler = void (*)(const ReplayedGame& replayed);
void SetReplayStoppedHandler(ReplayStoppedHandler stopped);
