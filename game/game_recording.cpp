// A game's recording carries the state a game starts from that earlier
// games of the run may have left (the best score, the clock's last second,
// a bar still latched, a bonus note still counting down...), so that any
// game of a run replays alone.
#include "game/game_recording.h"

#include <iterator>
#include <utility>
#include <vector>

#include "game/daily_challenge.h"
#include "game/flow.h"
#include "game/game_state.h"
#include "game/game_version.h"

namespace {

std::function<void(std::string)> gameSink;

// How a carried value stands at a game's start.
enum class Carried {
  Reset,   // the game sets it before it reads it: it makes no difference
  Zero,    // always 0 when a game starts (the title and instructions see to it)
  Flag,    // kFalse or kTrue
  Count,   // 0 and up
  Second,  // the clock's second at the previous tick (ThisSecond)
};

struct CarriedField {
  int32_t* value;
  Carried rule;
};

// A field of one of the game's records and how it stands at a game's start.
template <class Record>
struct RecordField {
  int32_t Record::*member;
  Carried rule;
};

// Every field of each record, in the recording's order. A field added to a
// record fails the build here until it is listed: a recording carries all of
// them, and a list out of step would refuse every recording made before.
using enum Carried;
constexpr RecordField<GameRecord> kGameFields[] = {
    {&GameRecord::QuitConfirmed, Reset},   {&GameRecord::TitleChoice, Zero},
    {&GameRecord::TimeOver, Reset},        {&GameRecord::StageCleared, Reset},
    {&GameRecord::TimeLeft, Reset},        {&GameRecord::Stage, Reset},
    {&GameRecord::Score, Reset},           {&GameRecord::HiScore, Count},
    {&GameRecord::TimeColour, Reset},      {&GameRecord::TimeBonus, Reset},
    {&GameRecord::LetterCount, Reset},     {&GameRecord::NextLetter, Reset},
    {&GameRecord::BackgroundColour, Reset}};
constexpr RecordField<HoistRecord> kHoistFields[] = {
    {&HoistRecord::HoistColumn, Reset},     {&HoistRecord::HoistRow, Reset},
    {&HoistRecord::PrevHoistColumn, Reset}, {&HoistRecord::PrevHoistRow, Reset},
    {&HoistRecord::HoistAction, Reset},     {&HoistRecord::MoveBlocked, Reset},
    {&HoistRecord::Holding, Reset},         {&HoistRecord::HeldGlyph, Reset},
    {&HoistRecord::SpaceLatch, Flag}};
constexpr RecordField<TruckRecord> kTruckFields[] = {
    {&TruckRecord::TruckPhase, Reset}, {&TruckRecord::TruckColumn, Reset},
    {&TruckRecord::TruckStop, Reset},  {&TruckRecord::TruckTicks, Reset},
    {&TruckRecord::TruckCargo, Reset}, {&TruckRecord::TruckParity, Reset}};
static_assert(sizeof(GameRecord) == std::size(kGameFields) * sizeof(int32_t),
              "a field of GameRecord is not carried: list it in kGameFields");
static_assert(sizeof(HoistRecord) == std::size(kHoistFields) * sizeof(int32_t),
              "a field of HoistRecord is not carried: list it in kHoistFields");
static_assert(sizeof(TruckRecord) == std::size(kTruckFields) * sizeof(int32_t),
              "a field of TruckRecord is not carried: list it in kTruckFields");

template <class Record, size_t n>
void AddFields(std::vector<CarriedField>& fields, Record& record,
               const RecordField<Record> (&list)[n]) {
  for (const RecordField<Record>& field : list)
    fields.push_back({&(record.*field.member), field.rule});
}

// Every program-wide value, in a fixed order: the records field by field,
// with the loose values between and after them.
std::vector<CarriedField> CarriedFields() {
  std::vector<CarriedField> fields;
  AddFields(fields, GameState, kGameFields);
  fields.push_back({&ShowInstructions, Zero});
  AddFields(fields, HoistState, kHoistFields);
  AddFields(fields, TruckState, kTruckFields);
  fields.push_back({&BonusShown, Flag});
  fields.push_back({&BonusTicks, Count});
  fields.push_back({&LastSecond, Reset});
  fields.push_back({&ThisSecond, Second});
  return fields;
}

// Where BonusTicks and BonusShown stand in CarriedFields(): a note counts
// down only while shown.
constexpr size_t kBonusShownAt = 29, kBonusTicksAt = 30;

std::vector<int32_t> CarriedState() {
  std::vector<int32_t> values;
  for (const CarriedField& field : CarriedFields()) values.push_back(*field.value);
  return values;
}

bool Possible(Carried rule, int32_t value, int64_t clockStart) {
  switch (rule) {
    case Carried::Reset:
      return true;
    case Carried::Zero:
      return value == 0;
    case Carried::Flag:
      return value == kFalse || value == kTrue;
    case Carried::Count:
      return value >= 0;
    case Carried::Second:
      return value >= 0 && value <= clockStart;  // read before this game began
  }
  return false;
}

void RestoreCarriedState(const std::vector<int32_t>& values) {
  const std::vector<CarriedField> fields = CarriedFields();
  for (size_t i = 0; i < fields.size(); ++i) *fields[i].value = values[i];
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

bool CarriedStatePossible(const RecordingHeader& header, std::string& reason) {
  const std::vector<CarriedField> fields = CarriedFields();
  if (header.carried.size() != fields.size()) {
    reason = "the game's starting state does not fit this version of the game";
    return false;
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!Possible(fields[i].rule, header.carried[i], header.clockStart)) {
      reason = "the game's starting state holds a value no game starts with (" + std::to_string(i) +
               ": " + std::to_string(header.carried[i]) + ")";
      return false;
    }
  }
  if (header.carried[kBonusTicksAt] > kBonusTicks ||
      (header.carried[kBonusTicksAt] > 0 && header.carried[kBonusShownAt] != kTrue)) {
    reason = "the game's starting state holds a bonus note no game starts with";
    return false;
  }
  return true;
}

bool CanonicalGame(Recording& recording, std::string& reason) {
  RecordingHeader& header = recording.header;
  if (!CarriedStatePossible(header, reason)) return false;
  const std::vector<CarriedField> fields = CarriedFields();
  for (size_t i = 0; i < fields.size(); ++i) {
    int32_t& value = header.carried[i];
    if (fields[i].rule == Carried::Reset) value = 0;
    // The game only asks whether the clock's second has changed since the
    // previous tick: of the seconds before the start, only the start's own
    // counts apart.
    if (fields[i].rule == Carried::Second) value = value == header.clockStart ? 1 : 0;
  }
  header.clockStart = 1;
  header.playedAt = 0;
  header.formatVersion = kRecordingFormatVersion;
  // A daily seeds every stage from its day: where the random source stood
  // makes no difference.
  if (!header.day.empty()) header.randomSeed = header.randomDraws = 0;
  return true;
}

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

namespace {

// The game replayed from `header`'s state, its playback started.
ReplayedGame ReplayStarted(const RecordingHeader& header) {
  replay.replayed.day = header.day;
  replay.replayed.gameVersion = header.gameVersion;
  replay.replayed.playedAt = header.playedAt;
  replay.dayBefore = DailyChallengeDay();
  std::string stopped;
  if (CarriedStatePossible(header, stopped)) {
    RestoreCarriedState(header.carried);
    if (UseRecordedDay(header.day, stopped)) stopped = PlayReplayedGame();
  }
  return FinishReplay(stopped);
}

}  // namespace

ReplayedGame ReplayGame(std::string_view recording, const PlaybackLimits& limits) {
  replay = {};
  RecordingHeader header;
  if (!StartPlayback(recording, limits, header, replay.replayed.reason)) return replay.replayed;
  return ReplayStarted(header);
}

ReplayedGame ReplayLiveGame(const RecordingHeader& header, const PlaybackLimits& limits,
                            LiveSource source) {
  replay = {};
  if (!StartLivePlayback(header, limits, std::move(source), replay.replayed.reason))
    return replay.replayed;
  return ReplayStarted(header);
}
