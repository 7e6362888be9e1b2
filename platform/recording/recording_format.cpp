/*
 * Writes a recording as a header, a packed answer stream and a checksum, and accepts it back only
 * if every part checks out. DecodeRecording tests the magic, size and checksum first, then passes
 * one shrinking view through GetHeader and GetAnswers, each of which leaves it where the next
 * begins. The answers are unpacked, walked with an AnswerReader, and packed again for comparison
 * with the file. AppendAnswer and AnswerReader::Next are a pair and must agree on the bytes of
 * each kind.
 */
#include "platform/recording/recording_format.h"

#include "platform/recording/answer_compression.h"
#include "platform/recording/byte_coding.h"

namespace {

constexpr std::string_view kMagic = "QNKR";
constexpr int kChecksumBytes = 8;
constexpr int kSeedBytes = 8;
constexpr int kFingerprintBytes = 4;
constexpr uint32_t kPlayedAtSince = 2;  // the format that added the time of play

using Kind = Answer::Kind;

// The field order is the file's layout, and GetHeader, GetNumbers and GetCarried read in this same
// order. A field added here needs a new format version and a matching condition in the reader, as
// the time of play has.
void PutHeader(std::string& out, const RecordingHeader& header) {
  PutVarint(out, header.formatVersion);
  PutText(out, header.gameVersion);
  PutText(out, header.day);
  PutFixed(out, header.randomSeed, kSeedBytes);
  PutVarint(out, header.randomDraws);
  PutSignedVarint(out, header.clockStart);
  if (header.formatVersion >= kPlayedAtSince)
    PutVarint(out, static_cast<uint64_t>(header.playedAt));
  PutVarint(out, static_cast<uint64_t>(header.pauses));
  PutFixed(out, header.finalFingerprint, kFingerprintBytes);
  PutVarint(out, header.fingerprintEvery);
  PutVarint(out, header.carried.size());
  for (const int32_t value : header.carried) PutSignedVarint(out, value);
}

bool GetCarried(std::string_view& in, std::vector<int32_t>& carried, std::string& reason) {
  uint64_t count = 0;
  // The limit on the count comes before the loop, so a large number in the file cannot make the
  // list grow.
  if (!GetVarint(in, count) || count > kMaxCarried) {
    reason = "the game's starting state cannot be read";
    return false;
  }
  carried.clear();
  for (uint64_t i = 0; i < count; ++i) {
    int64_t value = 0;
    // Values travel as 64 bits, so the range is checked before the cast, which would otherwise
    // change them silently.
    if (!GetSignedVarint(in, value) || value < INT32_MIN || value > INT32_MAX) {
      reason = "the game's starting state cannot be read";
      return false;
    }
    carried.push_back(static_cast<int32_t>(value));
  }
  return true;
}

bool GetNumbers(std::string_view& in, RecordingHeader& header) {
  uint64_t playedAt = 0;
  uint64_t pauses = 0;
  uint64_t fingerprint = 0;
  uint64_t every = 0;
  // The chain of && fixes the reading order and stops at the first failure. A format 1 header
  // skips the time of play, which then stays 0.
  const bool read = GetFixed(in, header.randomSeed, kSeedBytes) &&
                    GetVarint(in, header.randomDraws) && GetSignedVarint(in, header.clockStart) &&
                    (header.formatVersion < kPlayedAtSince || GetVarint(in, playedAt)) &&
                    GetVarint(in, pauses) && GetFixed(in, fingerprint, kFingerprintBytes) &&
                    GetVarint(in, every);
  // These limits apply to the unsigned values as read, so a number too large for int64_t is
  // refused before the casts below can turn it negative.
  if (!read || pauses > static_cast<uint64_t>(kMaxRecordingPauses) || every != kFingerprintEvery ||
      header.randomDraws > kMaxRandomDraws || header.clockStart < 0 ||
      header.clockStart >= kMaxClockSeconds || playedAt >= static_cast<uint64_t>(kMaxPlayedAt)) {
    return false;
  }
  header.playedAt = static_cast<int64_t>(playedAt);
  header.pauses = static_cast<int64_t>(pauses);
  header.finalFingerprint = static_cast<uint32_t>(fingerprint);
  header.fingerprintEvery = static_cast<uint32_t>(every);
  return true;
}

bool GetHeader(std::string_view& in, RecordingHeader& header, std::string& reason) {
  uint64_t version = 0;
  if (!GetVarint(in, version)) {
    reason = "the format version cannot be read";
    return false;
  }
  // Checked before anything else is read, because the version decides which fields follow, and
  // checked at 64 bits, before it is narrowed.
  if (version < kOldestRecordingFormat || version > kRecordingFormatVersion) {
    reason = "recording format " + std::to_string(version) + ", this game reads formats " +
             std::to_string(kOldestRecordingFormat) + " to " +
             std::to_string(kRecordingFormatVersion);
    return false;
  }
  header.formatVersion = static_cast<uint32_t>(version);
  if (!GetText(in, kMaxTextBytes, header.gameVersion) || !GetText(in, kMaxTextBytes, header.day) ||
      !GetNumbers(in, header)) {
    reason = "the header cannot be read";
    return false;
  }
  return GetCarried(in, header.carried, reason);
}

// Every answer must read, so that a playback never meets a bad one midway,
// and each key as the writer writes it: a key taken again is "the same key".
bool AnswersRead(std::string_view stream) {
  AnswerReader reader(stream);
  Answer answer{};
  std::string lastKey;
  while (!reader.AtEnd()) {
    if (!reader.Next(answer)) return false;
    // "The same key" needs an earlier new key to refer to. Answers of other kinds in between, even
    // "no key", do not reset lastKey.
    if (answer.kind == Kind::SameKey && lastKey.empty()) return false;
    if (answer.kind != Kind::NewKey) continue;
    // A stream with the new key "a" twice running is refused, since the second must be written as
    // SameKey.
    if (answer.key == lastKey) return false;
    lastKey = answer.key;
  }
  return true;
}

bool GetAnswers(std::string_view& in, std::string& answers, std::string& reason) {
  uint64_t size = 0;
  uint64_t packed = 0;
  // The size limit must hold before Decompress, which reserves that many bytes at once. The packed
  // length must equal all that is left, so nothing can follow the answers.
  if (!GetVarint(in, size) || !GetVarint(in, packed) || size > kMaxAnswerBytes ||
      packed != in.size()) {
    reason = "the answers' lengths do not fit the file";
    return false;
  }
  if (!Decompress(in, size, answers) || !AnswersRead(answers)) {
    reason = "the answers cannot be read";
    return false;
  }
  // One game, one file: the answers packed only as the writer packs them.
  if (Compress(answers) != in) {
    reason = "the answers are not packed as this game packs them";
    return false;
  }
  in.remove_prefix(in.size());
  return true;
}

}  // namespace

// One byte for the kind, then its value if it has one: a pause of 90 ms is 0x06 0x5A, while NoKey,
// SameKey, Up and Down are the kind byte alone. The enum's numbers are thus part of the file
// format, and reordering them would change the meaning of existing recordings.
void AppendAnswer(std::string& stream, const Answer& answer) {
  stream.push_back(static_cast<char>(answer.kind));
  switch (answer.kind) {
    case Kind::NewKey:
      PutText(stream, answer.key);
      break;
    case Kind::Clock:
      PutSignedVarint(stream, answer.value);
      break;
    case Kind::Pause:
      PutVarint(stream, static_cast<uint64_t>(answer.value));
      break;
    case Kind::Fingerprint:
      PutFixed(stream, static_cast<uint64_t>(answer.value), kFingerprintBytes);
      break;
    default:
      break;
  }
}

bool AnswerReader::Next(Answer& answer) {
  // Works on a copy of the view and stores it back only after a full read, which is what keeps the
  // reader in place on failure. `answer` may be partly overwritten by then.
  std::string_view in = rest_;
  // The comparison is unsigned so that bytes from 0x80 up are refused even where char is signed.
  // It takes Fingerprint to be the last kind.
  if (in.empty() || static_cast<uint8_t>(in[0]) > static_cast<uint8_t>(Kind::Fingerprint)) {
    return false;
  }
  answer.kind = static_cast<Kind>(in[0]);
  answer.value = 0;
  in.remove_prefix(1);
  uint64_t bits = 0;
  bool read = true;
  switch (answer.kind) {
    case Kind::NewKey:
      // The key is set for NewKey alone; with other kinds `answer.key` keeps what it held before
      // the call.
      read = GetText(in, kMaxTextBytes, answer.key) && !answer.key.empty();
      break;
    case Kind::Clock:
      read = GetSignedVarint(in, answer.value);
      break;
    case Kind::Pause:
      // A pause must fit 32 bits, so the cast below keeps its value.
      read = GetVarint(in, bits) && bits <= INT32_MAX;
      answer.value = static_cast<int64_t>(bits);
      break;
    case Kind::Fingerprint:
      read = GetFixed(in, bits, kFingerprintBytes);
      answer.value = static_cast<int64_t>(bits);
      break;
    default:
      break;
  }
  if (read) rest_ = in;
  return read;
}

std::string EncodeRecording(const Recording& recording) {
  std::string out(kMagic);
  PutHeader(out, recording.header);
  const std::string packed = Compress(recording.answers);
  // The unpacked size goes first, then the packed one, as GetAnswers expects.
  PutVarint(out, recording.answers.size());
  PutVarint(out, packed.size());
  out += packed;
  // The hash is taken before its own bytes are appended, so it covers everything from the magic to
  // the last packed byte.
  PutFixed(out, Fnv64(out), kChecksumBytes);
  return out;
}

bool DecodeRecording(std::string_view bytes, Recording& recording, std::string& reason) {
  // Clears what an earlier use left. After a failure further down the recording may be partly
  // filled, so its contents count only when true is returned.
  recording = Recording{};
  if (!bytes.starts_with(kMagic)) {
    reason = "not a Quenk recording";
    return false;
  }
  if (bytes.size() > kMaxRecordingBytes) {
    reason = "longer than any recording (" + std::to_string(kMaxRecordingBytes) + " bytes)";
    return false;
  }
  uint64_t checksum = 0;
  // Input shorter than the checksum gives a tail starting at 0, as substr throws when asked to
  // start past the end.
  std::string_view tail =
      bytes.substr(bytes.size() - std::min<size_t>(bytes.size(), kChecksumBytes));
  // The length test comes first because the subtraction in the hash's range would wrap on shorter
  // input. With a magic of 4 bytes and a checksum of 8, at least 12 are needed.
  if (bytes.size() < kMagic.size() + kChecksumBytes || !GetFixed(tail, checksum, kChecksumBytes) ||
      checksum != Fnv64(bytes.substr(0, bytes.size() - kChecksumBytes))) {
    reason = "the checksum does not match: the file is cut short or altered";
    return false;
  }
  // Cuts off the magic and the checksum, so the readers below cannot take checksum bytes for
  // answers.
  std::string_view in = bytes.substr(kMagic.size(), bytes.size() - kMagic.size() - kChecksumBytes);
  return GetHeader(in, recording.header, reason) && GetAnswers(in, recording.answers, reason);
}
