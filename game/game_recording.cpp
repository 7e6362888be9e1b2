// A game's recording carries the state a game starts from that earlier
// games of the run may have left (the best score, the clock's last second,
// a bar still latched, a bonus note still counting down...), so that any
// game of a run replays alone.
#include "game/game_recording.h"

#include <utility>
#include <vector>

#include "game/daily_challenge.h"
#include "game/flow.h"
#include "game/game_state.h"
#include "game/game_version.h"

namespace {

std::function<void(std::string)> gameSink;

// Every program-wide value, in a fixed order: the records field by field.
std::vector<int32_t*> CarriedFields() {
  GameRecord& g = GameState;
  HoistRecord& h = HoistState;
  TruckRecord& t = TruckState;
  return {
      &g.QuitConfirmed, &g.TitleChoice,     &g.TimeOver,         &g.StageCleared,   &g.TimeLeft,
      &g.Stage,         &g.Score,           &g.HiScore,          &g.TimeColour,     &g.TimeBonus,
      &g.LetterCount,   &g.NextLetter,      &g.BackgroundColour, &ShowInstructions, &h.HoistColumn,
      &h.HoistRow,      &h.PrevHoistColumn, &h.PrevHoistRow,     &h.HoistAction,    &h.MoveBlocked,
      &h.Holding,       &h.HeldGlyph,       &h.SpaceLatch,       &t.TruckPhase,     &t.TruckColumn,
      &t.TruckStop,     &t.TruckTicks,      &t.TruckCargo,       &t.TruckParity,    &BonusShown,
      &BonusTicks,      &LastSecond,        &ThisSecond};
}

std::vector<int32_t> CarriedState() {
  std::vector<int32_t> values;
  for (const int32_t* field : CarriedFields()) values.push_back(*field);
  return values;
}

bool RestoreCarriedState(const std::vector<int32_t>& values) {
  const std::vector<int32_t*> fields = CarriedFields();
  if (values.size() != fields.size()) return false;
  for (size_t i = 0; i < fields.size(); ++i) *fields[i] = values[i];
  return true;
}

// The day of a recording, checked and put in place for its playback.
bool UseRecordedDay(const std::string& day, std::string& reason) {
  int64_t number = 0;
  if (!day.empty() && !DayNumber(day, number)) {
    reason = "the recording names no day: \"" + day + "\"";
    return false;
  }
  StartDailyChallenge(day);
  return true;
}

}  // namespace

void RecordEveryGame(std::function<void(std::string recording)> onGame) {
  gameSink = std::move(onGame);
}

void BeginGameRecording() {
  if (!gameSink) return;
  RecordingHeader header;
  header.gameVersion = std::string(GameVersion());
  header.day = DailyChallengeDay();
  header.carried = CarriedState();
  StartRecording(header);
}

void EndGameRecording() {
  if (!RecordingNow()) return;
  std::string recording = TakeRecording();
  if (gameSink) gameSink(std::move(recording));
}

namespace {

// The replay under way: what it has found so far, and the day to put back.
struct Replay {
  ReplayedGame replayed;
  std::string dayBefore;
};

Replay replay;
ReplayStoppedHandler replayStopped = nullptr;

ReplayedGame FinishReplay(const std::string& stopped) {
  ReplayedGame replayed = std::move(replay.replayed);
  replayed.whole = FinishPlayback(stopped, replayed.ticks, replayed.reason);
  replayed.score = GameState.Score;
  replayed.stage = GameState.Stage;
  StartDailyChallenge(replay.dayBefore);
  return replayed;
}

void ReplayStopped(const std::string& why) {
  replayStopped(FinishReplay(why));
}

// The game, replayed until it ends or its playback stops (""): by
// unwinding where the build has exceptions, else by the stop handler.
std::string PlayReplayedGame() {
  SetPlaybackStopHandler(replayStopped != nullptr ? ReplayStopped : nullptr);
#if defined(__cpp_exceptions)
  try {
    PlayGame();
  } catch (const PlaybackStopped& stop) {
    SetPlaybackStopHandler(nullptr);
    return stop.what();
  }
#else
  PlayGame();
#endif
  SetPlaybackStopHandler(nullptr);
  return {};
}

}  // namespace

void SetReplayStoppedHandler(ReplayStoppedHandler stopped) {
  replayStopped = stopped;
}

ReplayedGame ReplayGame(std::string_view recording, const PlaybackLimits& limits) {
  replay = {};
  RecordingHeader header;
  if (!StartPlayback(recording, limits, header, replay.replayed.reason)) return replay.replayed;
  replay.replayed.day = header.day;
  replay.replayed.gameVersion = header.gameVersion;
  replay.dayBefore = DailyChallengeDay();
  std::string stopped;
  if (!RestoreCarriedState(header.carried)) {
    stopped = "the game's starting state does not fit this version of the game";
  } else if (UseRecordedDay(header.day, stopped)) {
    stopped = PlayReplayedGame();
  }
  return FinishReplay(stopped);
}
