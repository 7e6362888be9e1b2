// The one recording or playback at the seam, and the viewer's controls.
#include "platform/recording/recording_session.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/input/keys.h"
#include "platform/random_position.h"
#include "platform/recording/seam_answers.h"
#include "platform/waiting_turns.h"

namespace {

// Length in milliseconds of one wait while a playback is held or a live stream has no chunk ready.
// Viewer keys are taken between two such waits, so this bounds how long a key goes unnoticed.
constexpr int32_t kHeldPollMs = 20;
constexpr int kMaxSpeed = 16;
constexpr int64_t kTimeCheckEvery = 16;  // pauses between looks at the machine's clock

using Kind = Answer::Kind;
using SteadyClock = std::chrono::steady_clock;

enum class Mode { Live, Recording, Playback };

// The state of the one recording or playback. Starting or ending either assigns a fresh Session{},
// so nothing leaks from one game into the next. It has no lock: it belongs to the game's thread.
struct Session {
  Mode mode = Mode::Live;
  RecordingHeader header;
  std::string stream;  // recording: the answers so far; playback: all of them
  // A view into `stream`, so it must be set again after the stream's bytes are replaced or moved
  // in; otherwise it would point at freed or stale bytes.
  AnswerReader reader{std::string_view()};
  PlaybackLimits limits;
  SteadyClock::time_point started;
  int64_t pauses = 0;
  int64_t lastSecond = 0;  // the clock's last answer, or its start
  int64_t pausedMs = 0;    // playback: the pauses' total so far
  // Counts keys, held keys and clock answers, not pauses or fingerprints; PlayPause sets it back
  // to 0.
  int answersSincePause = 0;
  // The last non-empty key, kept alike by recorder and player, so that a repeat can be written as
  // SameKey without its text.
  std::string lastKey;
  // Recording: the stream's bytes up to its last pause, and those streamed.
  size_t afterPause = 0;
  // Never passes `afterPause`: the bytes between the two are what TakeStreamChunk hands out next.
  size_t streamed = 0;
  // A live playback: where its answers come from, until the stream's end.
  LiveSource source;
  // True while more chunks may come. TakeChunk clears it at the stream's end, after which running
  // out of answers is final.
  bool live = false;
  ChunkCheck chunks;
};

Session session;
RecordingListener listener;
// The viewer controls are atomics outside the session because other threads may set them. Speed
// and hold therefore carry over from one playback to the next, while `endedEarly` is cleared when
// a playback starts and can still be asked after it finishes.
std::atomic<int> speed{1};
std::atomic<bool> held{false};
std::atomic<bool> endedEarly{false};

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::NoKey:
    case Kind::SameKey:
    case Kind::NewKey:
      return "a key";
    case Kind::Up:
    case Kind::Down:
      return "a held key";
    case Kind::Clock:
      return "the clock";
    case Kind::Pause:
      return "a pause";
    case Kind::Fingerprint:
      return "a screen";
  }
  return "?";
}

PlaybackStopHandler stopHandler = nullptr;

// Leaves the game's call for good: throws when no handler is set and exceptions exist, else calls
// the handler. Callers rely on it not returning, so a handler that does return ends in abort.
[[noreturn]] void Stop(const std::string& why) {
#if defined(__cpp_exceptions)
  if (stopHandler == nullptr) throw PlaybackStopped(why);
#endif
  if (stopHandler != nullptr) stopHandler(why);
  std::abort();
}

std::string AtTick() {
  return "at tick " + std::to_string(session.pauses);
}

void TakeViewerKeys();

// A live playback between two asks for its next chunk: the display goes on
// being served (a close is queued as a key) and the viewer may leave.
void ServeViewer() {
  PauseBackendMs(kHeldPollMs);
  TakeViewerKeys();
  if (endedEarly.load()) Stop("ended by the viewer " + AtTick());
}

enum class ChunkTaken { More, End, Refused };

// A live playback's next chunk, once its answers so far are all read; at
// the stream's end, the game's end as the stream tells it.
ChunkTaken TakeChunk(std::string& reason) {
  // A local buffer, since moreAnswers appends: the session's stream changes only after the chunk
  // has passed CheckChunk.
  std::string chunk;
  LiveAnswers answers = LiveAnswers::NotYet;
  while ((answers = session.source.moreAnswers(chunk)) == LiveAnswers::NotYet) ServeViewer();
  if (answers == LiveAnswers::Over) {
    session.live = false;
    StreamEnd end;
    if (!session.source.end(end)) {
      reason = "the stream stopped before the game's end";
      return ChunkTaken::Refused;
    }
    // A live playback learns these two totals only here; FinishPlayback compares the game against
    // them.
    session.header.pauses = end.pauses;
    session.header.finalFingerprint = end.finalFingerprint;
    return ChunkTaken::End;
  }
  if (!CheckChunk(chunk, session.chunks, reason)) return ChunkTaken::Refused;
  session.stream = std::move(chunk);  // the answers before it are all read
  session.reader = AnswerReader(session.stream);
  return ChunkTaken::More;
}

// Returns at once unless a live playback has read all it holds. After the stream's end the reader
// is still at its end, which Expect then reports as reading past the recording.
void AwaitAnswers() {
  std::string reason;
  while (session.live && session.reader.AtEnd()) {
    const ChunkTaken taken = TakeChunk(reason);
    if (taken == ChunkTaken::Refused) Stop(AtTick() + " " + reason);
    if (taken == ChunkTaken::End) return;
  }
}

// The next answer, which must be one of `first`..`last`.
Answer Expect(Kind first, Kind last) {
  if (endedEarly.load()) Stop("ended by the viewer " + AtTick());
  Answer answer{};
  AwaitAnswers();
  if (session.reader.AtEnd()) {
    Stop(AtTick() + " the game reads " + std::string(KindName(first)) +
         " past the recording's end");
  }
  session.reader.Next(answer);  // DecodeRecording has read them all once
  if (answer.kind < first || answer.kind > last) {
    Stop(AtTick() + " the game reads " + std::string(KindName(first)) +
         " where the recording holds " + KindName(answer.kind));
  }
  // Kinds before Pause count towards the bound. With a limit of 64, the 64th answer since the last
  // pause passes and the 65th stops the playback.
  if (answer.kind < Kind::Pause && ++session.answersSincePause > kMaxAnswersBetweenPauses) {
    Stop(AtTick() + " the game reads more than " + std::to_string(kMaxAnswersBetweenPauses) +
         " answers between two pauses, more than any game reads");
  }
  return answer;
}

void Append(Kind kind, int64_t value = 0, std::string key = {}) {
  AppendAnswer(session.stream, Answer{kind, value, std::move(key)});
}

// Asked before the pause is counted, by recorder and player alike. With an interval of 64 it is
// true at pauses 0, 64, 128, so a fingerprint precedes even the first pause. The test for 0 also
// guards the remainder.
bool FingerprintDue() {
  return session.header.fingerprintEvery != 0 &&
         session.pauses % session.header.fingerprintEvery == 0;
}

void TakeViewerKeys() {
  for (;;) {
    std::string key;
    {
      // The lock covers just the pop; ViewerKey runs after it is released.
      std::lock_guard guard(Core().lock);
      key = PopKey(Core().queue);
    }
    if (key.empty()) return;
    ViewerKey(key);
  }
}

void CheckTime() {
  // Looks at the machine's clock at one pause in 16, so a playback may overrun its time by up to
  // that many pauses before it stops.
  if (session.limits.maxSeconds <= 0 || session.pauses % kTimeCheckEvery != 0) return;
  const std::chrono::duration<double> spent = SteadyClock::now() - session.started;
  if (spent.count() > session.limits.maxSeconds)
    Stop("took longer than the time allowed " + AtTick());
}

// The pause as the viewer wants it: held, faster, or not at all.
void ViewerPause(int32_t ms, void (*backendPause)(int32_t)) {
  if (!backendPause) return;
  TakeViewerKeys();
  // Keys are read inside the loop because the key that releases the hold, or ends the playback,
  // arrives while it waits.
  while (held.load() && !endedEarly.load()) {
    backendPause(kHeldPollMs);
    TakeViewerKeys();
  }
  // Loaded once, so that another thread setting the speed to 0 cannot slip in between the test and
  // the division. At factor 4 a pause of 90 ms lasts 22; at 16 one of 10 ms comes to 0 and is
  // skipped.
  const int factor = speed.load();
  if (factor > 0 && ms / factor > 0) backendPause(ms / factor);
}

// Reads back what NotePause wrote, in the same order: the fingerprint if one is due, then the
// pause. The recorded length is compared with the one the game asks for, not with the time the
// viewer waits.
void PlayPause(int32_t ms, void (*backendPause)(int32_t)) {
  if (FingerprintDue()) {
    const Answer print = Expect(Kind::Fingerprint, Kind::Fingerprint);
    if (static_cast<uint32_t>(print.value) != ScreenFingerprint()) {
      Stop(AtTick() + " the screen differs from the recording");
    }
  }
  const Answer pause = Expect(Kind::Pause, Kind::Pause);
  if (pause.value != ms) Stop(AtTick() + " the game pauses otherwise than recorded");
  // Tested before counting, so exactly `maxPauses` pauses may run and the next one stops the
  // playback.
  if (session.pauses >= session.limits.maxPauses) {
    Stop("the game runs more than the " + std::to_string(session.limits.maxPauses) +
         " ticks allowed");
  }
  ++session.pauses;
  session.pausedMs += ms;
  session.answersSincePause = 0;
  CheckTime();
  ViewerPause(ms, backendPause);
}

// Writes the pause before it is waited out. `afterPause` must be moved past it before the listener
// is told, so that a TakeStreamChunk called from there includes this tick.
void NotePause(int32_t ms) {
  if (FingerprintDue()) Append(Kind::Fingerprint, ScreenFingerprint());
  Append(Kind::Pause, ms);
  ++session.pauses;
  session.afterPause = session.stream.size();
  if (listener.paused) listener.paused(ms);
}

// The whole seconds of a clock reading, kept where a recording can hold them.
int64_t WholeSeconds(double seconds) {
  const double whole = std::floor(seconds);
  // Written as a negated test so that NaN, which fails every comparison, gives 0 as a negative
  // reading does. Otherwise 12.9 gives 12, and anything from 2^31 up gives 2^31 - 1.
  if (!(whole >= 0)) return 0;
  return whole < static_cast<double>(kMaxClockSeconds) ? static_cast<int64_t>(whole)
                                                       : kMaxClockSeconds - 1;
}

}  // namespace

// --- Recording -------------------------------------------------------------------

void StartRecording(const RecordingHeader& header) {
  session = Session{};
  NoteWorldRead();  // as the game's own look at the clock would
  const double clock = BackendClockSeconds();
  const RandomPosition random = CurrentRandomPosition();
  // The caller's header is copied first and the fields known here are then laid over it, so
  // whatever the caller put in those is replaced.
  session.header = header;
  session.header.formatVersion = kRecordingFormatVersion;
  session.header.randomSeed = random.seed;
  session.header.randomDraws = random.draws;
  session.header.clockStart = WholeSeconds(clock);
  session.header.playedAt = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
  session.header.fingerprintEvery = kFingerprintEvery;
  // The first clock answer is written as a difference from the start, so StartPlayback and
  // StartLivePlayback set the same base.
  session.lastSecond = session.header.clockStart;
  session.mode = Mode::Recording;
  // Told last, when the mode is set, so the listener may already call RecordingHeaderNow.
  if (listener.started) listener.started(session.header);
}

bool RecordingNow() {
  return session.mode == Mode::Recording;
}

std::string TakeRecording() {
  if (session.mode != Mode::Recording) return {};
  Recording recording;
  recording.header = session.header;
  recording.header.pauses = session.pauses;
  recording.header.finalFingerprint = ScreenFingerprint();
  recording.answers = std::move(session.stream);
  const size_t streamed = session.streamed;
  // The session is cleared before the listener hears of the end, so RecordingNow is false by then;
  // `streamed` had to be saved first.
  session = Session{};
  if (listener.ended) {
    listener.ended(recording.answers.substr(streamed), recording.header.pauses,
                   recording.header.finalFingerprint);
  }
  return EncodeRecording(recording);
}

RecordingHeader RecordingHeaderNow() {
  return session.mode == Mode::Recording ? session.header : RecordingHeader{};
}

std::string TakeStreamChunk() {
  if (session.mode != Mode::Recording) return {};
  // Stops at the last pause. With 100 bytes streamed, the last pause ending at 180 and 185
  // written, this gives bytes 100 to 179 and leaves 5 for later; a second call before the next
  // pause gives "".
  std::string chunk =
      session.stream.substr(session.streamed, session.afterPause - session.streamed);
  session.streamed = session.afterPause;
  return chunk;
}

void SetRecordingListener(RecordingListener newListener) {
  listener = std::move(newListener);
}

void CutRecordingStream() {
  if (session.mode == Mode::Recording && listener.stageEnded) listener.stageEnded();
}

// --- Playback ----------------------------------------------------------------------

bool StartPlayback(std::string_view bytes, const PlaybackLimits& limits, RecordingHeader& header,
                   std::string& reason) {
  Recording recording;
  // Decoding and the limit come before the session is touched, so a refused recording leaves the
  // current state as it was.
  if (!DecodeRecording(bytes, recording, reason)) return false;
  if (recording.header.pauses > limits.maxPauses) {
    reason = "the recording runs " + std::to_string(recording.header.pauses) +
             " ticks, more than the " + std::to_string(limits.maxPauses) + " allowed";
    return false;
  }
  session = Session{};
  session.started = SteadyClock::now();
  session.header = recording.header;
  // Moved into the session before the reader is made, since the reader must view the session's own
  // copy.
  session.stream = std::move(recording.answers);
  session.reader = AnswerReader(session.stream);
  session.limits = limits;
  session.lastSecond = session.header.clockStart;
  endedEarly = false;
  RestoreRandomPosition({session.header.randomSeed, session.header.randomDraws});
  session.mode = Mode::Playback;
  header = session.header;
  return true;
}

bool StartLivePlayback(const RecordingHeader& header, const PlaybackLimits& limits,
                       LiveSource source, std::string& reason) {
  if (!source.moreAnswers || !source.end) {
    reason = "a live playback needs a source of answers";
    return false;
  }
  session = Session{};
  session.started = SteadyClock::now();
  session.header = header;
  // Set here rather than taken from the caller's header: a live playback expects fingerprints at
  // the interval StartRecording uses.
  session.header.fingerprintEvery = kFingerprintEvery;
  session.reader = AnswerReader(session.stream);
  session.limits = limits;
  session.lastSecond = session.header.clockStart;
  session.source = std::move(source);
  session.live = true;
  endedEarly = false;
  RestoreRandomPosition({session.header.randomSeed, session.header.randomDraws});
  session.mode = Mode::Playback;
  return true;
}

bool PlaybackNow() {
  return session.mode == Mode::Playback;
}

// Checks in order and reports the first failure: no playback, an earlier stop, a live stream that
// does not end here, answers or pauses that do not match, then the final screen. The session is
// back to live mode whichever result is returned.
bool FinishPlayback(const std::string& stopped, int64_t& pauses, std::string& reason) {
  pauses = session.pauses;
  const bool wasPlaying = session.mode == Mode::Playback;
  // A live game that ended here: its stream must end here too.
  std::string streamEnd;
  // A live game can end with its last chunk read but the stream's end not yet fetched. TakeChunk
  // fetches it, and with it the totals compared below. If another chunk comes instead, its reason
  // stays empty and the text below says the stream goes on.
  if (wasPlaying && stopped.empty() && session.live && session.reader.AtEnd() &&
      TakeChunk(streamEnd) != ChunkTaken::End) {
    if (streamEnd.empty()) streamEnd = "the stream goes on past it";
    streamEnd = "the game ended at tick " + std::to_string(session.pauses) + ": " + streamEnd;
  }
  // After this move `ended.reader` may be asked whether it is at its end, but not read: its view
  // need not follow the moved bytes.
  const Session ended = std::move(session);
  session = Session{};
  if (!wasPlaying) {
    reason = "no playback ran";
  } else if (!stopped.empty()) {
    reason = stopped;
  } else if (!streamEnd.empty()) {
    reason = streamEnd;
  } else if (!ended.reader.AtEnd() || ended.pauses != ended.header.pauses) {
    reason = "the game ended at tick " + std::to_string(ended.pauses) +
             ", before the recording's end at tick " + std::to_string(ended.header.pauses);
  } else if (ScreenFingerprint() != ended.header.finalFingerprint) {
    reason = "the final screen differs from the recording";
  } else {
    reason.clear();
    return true;
  }
  return false;
}

// --- Viewer controls -----------------------------------------------------------------

void SetPlaybackSpeed(int factor) {
  // Clamped to 0..16: -3 becomes 0, which means no pauses, and 100 becomes 16.
  speed = factor < 0 ? 0 : std::min(factor, kMaxSpeed);
}

int PlaybackSpeed() {
  return speed.load();
}

void SetPlaybackHeld(bool hold) {
  held = hold;
}

bool PlaybackHeld() {
  return held.load();
}

void EndPlaybackEarly() {
  endedEarly = true;
}

bool PlaybackEndedByViewer() {
  return endedEarly.load();
}

void ViewerKey(std::string_view key) {
  if (key == " ") {
    held = !held.load();
  } else if (key == "f" || key == "F") {
    const int factor = speed.load();
    // Doubling 0 would stay at 0, so from there the key goes to real speed.
    speed = factor >= kMaxSpeed || factor == 0 ? 1 : factor * 2;
  } else if (key == kKeyEscape || key == kKeyCloseRequest) {
    EndPlaybackEarly();
  }
}

uint32_t ScreenFingerprint() {
  constexpr uint32_t kOffset = 2166136261u;
  constexpr uint32_t kPrime = 16777619u;
  // Held over the whole screen, so that the hash is of one state and not of a half-drawn one.
  std::lock_guard guard(Core().lock);
  uint32_t hash = kOffset;
  for (const auto& row : Core().screen.cells) {
    for (const Cell& cell : row) {
      // The order of these bytes, and of rows and cells, is part of the recording format: changing
      // it would make stored fingerprints differ for the same screen.
      for (const uint8_t byte : {cell.glyph, cell.foreground, cell.background}) {
        hash = (hash ^ byte) * kPrime;
      }
    }
  }
  return hash;
}

// --- The seam's calls ----------------------------------------------------------------

bool PlayTakeKey(std::string& answer) {
  if (session.mode != Mode::Playback) return false;
  const Answer taken = Expect(Kind::NoKey, Kind::NewKey);
  if (taken.kind == Kind::NewKey) session.lastKey = taken.key;
  if (taken.kind == Kind::SameKey && session.lastKey.empty()) {
    Stop(AtTick() + " the recording repeats a key before any");
  }
  answer = taken.kind == Kind::NoKey ? std::string() : session.lastKey;
  return true;
}

bool PlayKeyDown(bool& down) {
  if (session.mode != Mode::Playback) return false;
  down = Expect(Kind::Up, Kind::Down).kind == Kind::Down;
  return true;
}

bool PlayClock(double& seconds) {
  if (session.mode != Mode::Playback) return false;
  const Answer clock = Expect(Kind::Clock, Kind::Clock);
  int64_t second = 0;
  // The difference comes from the recording and may be negative or huge, so the sum is checked for
  // overflow before its range.
  if (__builtin_add_overflow(session.lastSecond, clock.value, &second) || second < 0 ||
      second >= kMaxClockSeconds) {
    Stop(AtTick() + " the clock runs out of range");
  }
  // A pause of N ms lasts at least N ms, so the whole seconds since the
  // start keep up with the pauses' total, less the one second that taking
  // whole seconds may lose; a clock running ahead (a slow machine) is fine.
  const int64_t passed = second - session.header.clockStart;
  // With 2500 ms of pauses so far, at least 2 whole seconds must have passed since the start.
  if (passed < session.pausedMs / 1000) {
    Stop(AtTick() + " the clock falls behind the pauses: " + std::to_string(passed) + " s after " +
         std::to_string(session.pausedMs) + " ms of pauses");
  }
  session.lastSecond = second;
  seconds = static_cast<double>(second);
  return true;
}

void NoteTakeKey(const std::string& key) {
  if (session.mode != Mode::Recording) return;
  if (key.empty()) return Append(Kind::NoKey);
  // Taking "a", nothing, then "a" again is written as NewKey, NoKey, SameKey.
  if (key == session.lastKey) return Append(Kind::SameKey);
  session.lastKey = key;
  Append(Kind::NewKey, 0, key);
}

void NoteKeyDown(bool down) {
  if (session.mode == Mode::Recording) Append(down ? Kind::Down : Kind::Up);
}

// Returns the whole second it wrote, not the reading, so the recorded game sees the value a
// playback will give it. After 100, a reading of 103.7 writes 3 and returns 103; a clock set back
// writes a negative difference.
double NoteClock(double seconds) {
  if (session.mode != Mode::Recording) return seconds;
  const int64_t second = WholeSeconds(seconds);
  Append(Kind::Clock, second - session.lastSecond);
  session.lastSecond = second;
  return static_cast<double>(second);
}

// In a playback PlayPause decides how long to wait, so the full pause at the end is for live and
// recorded games. A null `backendPause` skips the waiting but not the bookkeeping.
void PassPause(int32_t ms, void (*backendPause)(int32_t)) {
  if (session.mode == Mode::Playback) return PlayPause(ms, backendPause);
  if (session.mode == Mode::Recording) NotePause(ms);
  if (backendPause) backendPause(ms);
}

void SetPlaybackStopHandler(PlaybackStopHandler stopped) {
  stopHandler = stopped;
}
