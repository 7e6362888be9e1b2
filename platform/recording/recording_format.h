// The recording file: everything one game read from the outside world, in
// the order it read it, so that replaying it gives the same game tick for
// tick. docs/recording_format.md describes the bytes; in short:
//
//   "QNKR", format version, game version, day, random position, clock start,
//   ticks, final fingerprint, fingerprint interval, what the game carried
//   in, the answers (compressed), a checksum of all that.
//
// The answers are one stream in the order the game read them: the key taken
// from the queue (or none), a held key's state, the clock (in whole
// seconds, all the game takes of it), a pause the game asked for, and every so many pauses a
// fingerprint of the screen. Focus changes reach the game only as keys
// released and keys not queued, so the answers hold them too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t kRecordingFormatVersion = 2;
// Format 1 had no time of play; it still reads.
inline constexpr uint32_t kOldestRecordingFormat = 1;

// What a reader accepts at most, so that no file can make it allocate or
// replay without bound: a day of stage ticks, and answers to match.
inline constexpr int64_t kMaxRecordingPauses = 24 * 60 * 60 * 1000 / 90;
inline constexpr size_t kMaxRecordingBytes = 4 * 1024 * 1024;
inline constexpr size_t kMaxAnswerBytes = 16 * 1024 * 1024;
inline constexpr size_t kMaxCarried = 64;
inline constexpr size_t kMaxTextBytes = 64;  // a game version, a day, a key
// The clock's answers stay where a machine's clock can be, from 0 up to
// 2^31 seconds, so that the game can take them as 32 bits.
inline constexpr int64_t kMaxClockSeconds = int64_t{1} << 31;
// A fingerprint of the screen before every this many pauses: all the writer
// ever writes.
inline constexpr uint32_t kFingerprintEvery = 64;
// The most answers (keys, held keys, the clock) a game reads between two
// pauses. A tick reads the most: its key and the rest of the key queue
// drained (at most the queue's 16 slots' worth, the empty answer included),
// five held keys and the clock, 22 in all; keys arrive only while the game
// pauses. Three times that leaves room, and bounds what one pause of a
// replay can cost.
inline constexpr int kMaxAnswersBetweenPauses = 64;
// A time of play is UTC seconds since 1970, below this (some 34,000 years).
inline constexpr int64_t kMaxPlayedAt = int64_t{1} << 40;
// Restoring the random source replays its draws: a tenth of a second's work.
inline constexpr uint64_t kMaxRandomDraws = 20'000'000;

struct RecordingHeader {
  uint32_t formatVersion = kRecordingFormatVersion;
  std::string gameVersion;        // the version of the game that recorded it
  std::string day;                // "YYYY-MM-DD" for a daily challenge, "" otherwise
  uint64_t randomSeed = 0;        // the random source's seed and the draws made since,
  uint64_t randomDraws = 0;       // when the game started
  int64_t clockStart = 0;         // the clock's whole seconds when the game started
  int64_t playedAt = 0;           // UTC seconds since 1970 at the start (format 2; else 0)
  int64_t pauses = 0;             // pauses in the game (every tick, tally step, ...)
  uint32_t finalFingerprint = 0;  // the screen when the game ended
  uint32_t fingerprintEvery = 0;  // a fingerprint before every this many pauses
  std::vector<int32_t> carried;   // the game's own state at the start (game/)
};

// One answer, or a pause or a fingerprint, in the order of the game's calls.
struct Answer {
  enum class Kind : uint8_t { NoKey, SameKey, NewKey, Up, Down, Clock, Pause, Fingerprint } kind;
  int64_t value = 0;  // Clock: seconds since its last answer; Pause: ms; Fingerprint
  std::string key;    // NewKey
};

// The answers are kept as the bytes of their stream (AppendAnswer's), not as
// a list: a long game holds hundreds of thousands of them.
struct Recording {
  RecordingHeader header;
  std::string answers;
};

// Appends one answer's bytes to a stream.
void AppendAnswer(std::string& stream, const Answer& answer);

// Reads a stream's answers one by one.
class AnswerReader {
 public:
  explicit AnswerReader(std::string_view stream) : rest_(stream) {}
  bool AtEnd() const { return rest_.empty(); }
  // False (the reader stays put) when the bytes left are not an answer.
  bool Next(Answer& answer);

 private:
  std::string_view rest_;
};

// The bytes of a file; the answers are compressed.
std::string EncodeRecording(const Recording& recording);

// False, with a one-line reason, when the bytes are not a whole recording of
// this format, or not in the one form EncodeRecording gives (no longer
// varints, answers packed as Compress packs them, a key taken again written
// as such, a fingerprint every kFingerprintEvery pauses): never reads past
// them, never allocates past the limits above.
bool DecodeRecording(std::string_view bytes, Recording& recording, std::string& reason);
