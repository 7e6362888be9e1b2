// The program-wide game record and the stage loop's own state. All of it is
// zero when the program starts (ShowInstructions: -1); flags are 0 or -1.
#pragma once

#include <cstdint>
#include <string>

struct GameRecord {
  int32_t QuitConfirmed;
  int32_t TitleChoice;
  int32_t TimeOver;
  int32_t StageCleared;
  int32_t TimeLeft;
  int32_t Stage;
  int32_t Score;
  int32_t HiScore;
  int32_t TimeColour;
  int32_t TimeBonus;
  int32_t LetterCount;
  int32_t NextLetter;
  int32_t BackgroundColour;
};

// Values of HoistRecord::HoistAction.
enum HoistActionCode : int32_t {
  Idle = 0,
  MoveLeft = 1,
  MoveRight = 2,
  MoveUp = 3,
  MoveDown = 4,
  GripOrRelease = 5,
  Deliver = 6,
};

struct HoistRecord {
  int32_t HoistColumn;
  int32_t HoistRow;
  int32_t PrevHoistColumn;
  int32_t PrevHoistRow;
  int32_t HoistAction;
  int32_t MoveBlocked;
  int32_t Holding;  // 0 or 1, not -1: it is added to row numbers
  int32_t HeldGlyph;
  int32_t SpaceLatch;
};

// Values of TruckRecord::TruckPhase.
enum TruckPhaseCode : int32_t {
  Dispatch = 0,
  DrivingIn = 1,
  Waiting = 2,
  Loaded = 3,
  DrivingOut = 4,
};

struct TruckRecord {
  int32_t TruckPhase;
  int32_t TruckColumn;
  int32_t TruckStop;
  int32_t TruckTicks;
  int32_t TruckCargo;
  int32_t TruckParity;
};

extern GameRecord GameState;
extern int32_t ShowInstructions;

// Stage-loop state: lives for the whole run, partly reset at each stage start.
extern HoistRecord HoistState;
extern TruckRecord TruckState;
extern int32_t BonusShown;
extern int32_t BonusTicks;
extern int32_t LastSecond;
extern int32_t ThisSecond;
extern std::string TickKey;

// Puts every record back to its value at program start (used by tests and
// replays, which run many programs in one process).
void ResetProgramState();

// The colour a letter of code `glyph` has on the field, in the claw and on
// the truck.
int32_t LetterColour(int32_t glyph);

inline constexpr int32_t kTrue = -1;
inline constexpr int32_t kFalse = 0;
inline constexpr int32_t kBlank = 32;
inline constexpr int32_t kBonusTicks = 6;  // a bonus note's ticks on show
inline constexpr int32_t kStarGlyph = 42;
inline constexpr int32_t kStarColour = 0;
inline constexpr int32_t kBedGlyph = 95;  // "_", an empty bed cell of the truck
