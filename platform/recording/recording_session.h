// Recording and replaying at the platform seam, once for every backend: while
// a recording runs, every answer of TakeKey, IsKeyDown and ClockSeconds and
// every PauseMs is written down; while a playback runs, those calls answer
// from the recording instead of the backend, and pauses last as the viewer
// asks (real speed, faster, paused, or none at all for a verification).
// All of it is called from the game's thread; the viewer controls (speed,
// pause, end) may be called from any thread.
//
// The game starts and ends a recording around each game (game/game_recording.h);
// a program never needs to call the Start/Take functions itself, only the
// viewer controls.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/recording/recording_format.h"
#include "platform/recording/stream_format.h"

// --- Recording ---------------------------------------------------------------

// Starts writing down the answers. The header's game version, day and carried
// state come from the caller; the random position and the clock are read here.
// While a game is recorded or replayed, ClockSeconds answers in whole
// seconds: the game takes nothing else of the clock (it seeds its random
// source from the clock's fraction before a game, outside any recording).
void StartRecording(const RecordingHeader& header);

bool RecordingNow();

// Ends the recording and returns the file's bytes ("" when none ran).
std::string TakeRecording();

// For a game streamed while it is played (stream_format.h): the header as
// the recording started it, and the answers written since the last call up
// to the last pause, a chunk of whole ticks ("" when no pause came since).
// The recording itself keeps every answer.
RecordingHeader RecordingHeaderNow();
std::string TakeStreamChunk();

// --- Streaming a recording while it is made -------------------------------------

// A game watched live is sent in pieces as it is played: the header when the
// recording starts, the answers since the last piece at pauses the listener
// chooses, and the rest with the end. Every backend streams the same way; all
// of it is called on the game's thread, so a listener must only hand the
// pieces on, never wait.
struct RecordingListener {
  // At StartRecording: the header's fields known at the start (not the
  // pauses nor the final fingerprint).
  std::function<void(const RecordingHeader& header)> started;
  // After every pause written down, with its milliseconds, and when the game
  // has ended a stage (CutRecordingStream): TakeStreamChunk() may be called
  // from either.
  std::function<void(int32_t ms)> paused;
  std::function<void()> stageEnded;
  // At TakeRecording: the answers not yet taken (which may hold answers past
  // the last pause), the pauses and the final fingerprint.
  std::function<void(std::string rest, int64_t pauses, uint32_t finalFingerprint)> ended;
};

// Every recording from now on tells `listener` (an empty one: none).
void SetRecordingListener(RecordingListener listener);

// The game marks a stage's end (after its tally), where a watcher would
// rather not wait for the next piece: tells the listener while recording.
void CutRecordingStream();

// --- Playback ------------------------------------------------------------------

struct PlaybackLimits {
  int64_t maxPauses = kMaxRecordingPauses;
  double maxSeconds = 0;  // of the machine's time; 0: no bound
};

// Thrown from TakeKey, IsKeyDown, ClockSeconds or PauseMs when a playback
// cannot go on: the game asked for something the recording does not hold, a
// fingerprint differs, a limit is reached, or the viewer ended it. Whoever
// started the playback catches it (game/game_recording.cpp).
class PlaybackStopped : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A build without exceptions (the web page's: catching them would make its
// download a fifth bigger) cannot unwind the game. Once set, a playback that
// stops calls `stopped` instead of throwing; it must not return (the page
// reports the replay and leaves the game's stack asleep for good).
using PlaybackStopHandler = void (*)(const std::string& why);
void SetPlaybackStopHandler(PlaybackStopHandler stopped);

// Reads the recording, puts the random source where it was, and answers
// from it from now on. False, with a one-line reason, when it cannot be read
// or asks for more than `limits`.
bool StartPlayback(std::string_view bytes, const PlaybackLimits& limits, RecordingHeader& header,
                   std::string& reason);

// A playback of a game still being played: its answers arrive while it
// runs. Whenever the game reads past the answers so far, `moreAnswers`
// is called: it appends the next chunk's bytes (Came), says that none has
// come yet (NotYet), or that the stream has ended (Over); then `end` gives
// the stream's end (false: the stream stopped without one). While a chunk
// is awaited, the seam serves the display and takes the viewer's keys
// between two asks, so a viewer can close the window or leave with Escape.
// Every check of StartPlayback's playback applies as the answers arrive,
// and each chunk must pass CheckChunk, so a chunk the game could not have
// read stops the playback at its tick. The source is called from the
// game's thread.
enum class LiveAnswers { Came, NotYet, Over };
struct LiveSource {
  std::function<LiveAnswers(std::string& append)> moreAnswers;
  std::function<bool(StreamEnd& end)> end;
};

// `header` as DecodeStreamHeader gives it; puts the random source where it
// was. False, with a reason, when the source is missing.
bool StartLivePlayback(const RecordingHeader& header, const PlaybackLimits& limits,
                       LiveSource source, std::string& reason);

bool PlaybackNow();

// Ends the playback. True when the game used every answer and paused as
// often as recorded, and every fingerprint and the final screen matched;
// else false with a one-line reason (`stopped`: the reason it was stopped).
// `pauses` gets the pauses replayed.
bool FinishPlayback(const std::string& stopped, int64_t& pauses, std::string& reason);

// --- Viewer controls (a playback shown to a player) ---------------------------

// 1 is real speed; 2, 4, ... faster; 0 no pauses at all (the default for a
// playback nobody watches is real speed: a verifier sets 0).
void SetPlaybackSpeed(int factor);
int PlaybackSpeed();
void SetPlaybackHeld(bool held);  // the picture stands still until released
bool PlaybackHeld();
void EndPlaybackEarly();       // the game stops at its next call; not "whole"
bool PlaybackEndedByViewer();  // the last playback was ended early

// The viewer's keys, read from the live key queue at every pause of a
// playback: space holds and releases, "f" doubles the speed (up to 16x, then
// back to 1x), Escape (or closing the window) ends. Other keys are dropped.
void ViewerKey(std::string_view key);

// --- The screen's fingerprint ---------------------------------------------------

// FNV-1a over every cell's glyph and colours.
uint32_t ScreenFingerprint();
