/*
 * Turns the header and end of a streamed game into bytes and back, and checks the answers sent
 * between them. Decoders consume a view field by field in the order the encoders write, refuse
 * values out of range and refuse leftover bytes. One walk over the answers serves both single
 * chunks and whole streams, carrying the last key and the pause count in a ChunkCheck. CheckChunk
 * passes that state from chunk to chunk, so chunks must be checked in the order they were sent.
 * AssembleRecording starts it afresh over the joined answers and compares the count with the
 * stream's end.
 */
#include "platform/recording/stream_format.h"

#include "platform/recording/byte_coding.h"

namespace {

constexpr std::string_view kStreamMagic = "QNKS";
constexpr int kSeedBytes = 8;
constexpr int kFingerprintBytes = 4;

using Kind = Answer::Kind;

bool GetCarried(std::string_view& in, std::vector<int32_t>& carried) {
  uint64_t count = 0;
  // The count is bounded before anything is stored, so a damaged header cannot make the vector
  // grow without limit.
  if (!GetVarint(in, count) || count > kMaxCarried) return false;
  carried.clear();
  for (uint64_t i = 0; i < count; ++i) {
    int64_t value = 0;
    if (!GetSignedVarint(in, value) || value < INT32_MIN || value > INT32_MAX) return false;
    carried.push_back(static_cast<int32_t>(value));
  }
  return true;
}

// The numbers between the day and the carried state, in their ranges.
bool GetNumbers(std::string_view& in, RecordingHeader& header) {
  uint64_t playedAt = 0;
  uint64_t every = 0;
  const bool read = GetFixed(in, header.randomSeed, kSeedBytes) &&
                    GetVarint(in, header.randomDraws) && GetSignedVarint(in, header.clockStart) &&
                    GetVarint(in, playedAt) && GetVarint(in, every);
  // `read` is tested first because a failed read may leave the later fields unset.
  if (!read || every != kFingerprintEvery || header.randomDraws > kMaxRandomDraws ||
      header.clockStart < 0 || header.clockStart >= kMaxClockSeconds ||
      playedAt >= static_cast<uint64_t>(kMaxPlayedAt)) {
    return false;
  }
  // Compared while still unsigned, so a huge value is refused above instead of turning negative in
  // this cast.
  header.playedAt = static_cast<int64_t>(playedAt);
  header.fingerprintEvery = static_cast<uint32_t>(every);
  return true;
}

}  // namespace

std::string EncodeStreamHeader(const RecordingHeader& header) {
  std::string out(kStreamMagic);
  PutVarint(out, kStreamFormatVersion);
  PutText(out, header.gameVersion);
  PutText(out, header.day);
  // From here the order must match GetNumbers and then GetCarried. The fields carry no tags, so a
  // swap would be read as other values.
  PutFixed(out, header.randomSeed, kSeedBytes);
  PutVarint(out, header.randomDraws);
  PutSignedVarint(out, header.clockStart);
  PutVarint(out, static_cast<uint64_t>(header.playedAt));
  PutVarint(out, header.fingerprintEvery);
  PutVarint(out, header.carried.size());
  for (const int32_t value : header.carried) PutSignedVarint(out, value);
  return out;
}

bool DecodeStreamHeader(std::string_view bytes, RecordingHeader& header, std::string& reason) {
  // Cleared first, and then filled as the fields are read, so after a failure it may hold only
  // some of them. Callers should use it only on true.
  header = RecordingHeader{};
  if (!bytes.starts_with(kStreamMagic)) {
    reason = "not a Quenk game stream";
    return false;
  }
  std::string_view in = bytes.substr(kStreamMagic.size());
  uint64_t version = 0;
  if (!GetVarint(in, version) || version != kStreamFormatVersion) {
    reason = "not stream format " + std::to_string(kStreamFormatVersion);
    return false;
  }
  const bool read = GetText(in, kMaxTextBytes, header.gameVersion) &&
                    GetText(in, kMaxTextBytes, header.day) && GetNumbers(in, header) &&
                    GetCarried(in, header.carried);
  // Leftover bytes count as a failure, so a header with something appended is not accepted.
  if (!read || !in.empty()) {
    reason = "the stream header cannot be read";
    return false;
  }
  header.formatVersion = kRecordingFormatVersion;
  return true;
}

std::string EncodeStreamEnd(const StreamEnd& end) {
  std::string out;
  PutVarint(out, static_cast<uint64_t>(end.pauses));
  PutFixed(out, end.finalFingerprint, kFingerprintBytes);
  return out;
}

bool DecodeStreamEnd(std::string_view bytes, StreamEnd& end, std::string& reason) {
  uint64_t pauses = 0;
  uint64_t fingerprint = 0;
  // The view is a local copy that each read shortens, which is why it must be empty after the
  // fingerprint. `end` is written only once every test has passed.
  if (!GetVarint(bytes, pauses) || !GetFixed(bytes, fingerprint, kFingerprintBytes) ||
      !bytes.empty() || pauses > static_cast<uint64_t>(kMaxRecordingPauses)) {
    reason = "the stream's end cannot be read";
    return false;
  }
  end.pauses = static_cast<int64_t>(pauses);
  end.finalFingerprint = static_cast<uint32_t>(fingerprint);
  return true;
}

namespace {

// Reads every answer in the writer's one form, following on from `check`
// (which moves on); `last` gets the last one's kind.
bool FollowAnswers(std::string_view answers, ChunkCheck& check, Kind& last, std::string& reason) {
  AnswerReader reader(answers);
  Answer answer{};
  while (!reader.AtEnd()) {
    if (!reader.Next(answer)) {
      reason = "the answers cannot be read";
      return false;
    }
    // The last key carries over from earlier chunks, so a chunk may open with SameKey if an
    // earlier one took a key.
    if (answer.kind == Kind::SameKey && check.lastKey.empty()) {
      reason = "the answers repeat a key before any";
      return false;
    }
    // NoteTakeKey writes a repeated key as SameKey. After "a", a NewKey "a" would play the same
    // but be different bytes, so it is refused to keep one form per game.
    if (answer.kind == Kind::NewKey && answer.key == check.lastKey) {
      reason = "the answers take a key again as a new one";
      return false;
    }
    if (answer.kind == Kind::NewKey) check.lastKey = answer.key;
    if (answer.kind == Kind::Pause) ++check.pauses;
    last = answer.kind;
  }
  return true;
}

}  // namespace

bool CheckChunk(std::string_view chunk, ChunkCheck& check, std::string& reason) {
  if (chunk.empty() || chunk.size() > kMaxChunkBytes) {
    reason = chunk.empty() ? "an empty chunk"
                           : "a chunk longer than " + std::to_string(kMaxChunkBytes) + " bytes";
    return false;
  }
  // The walk works on a copy, so a chunk that fails halfway leaves the caller's key and count
  // where they were.
  ChunkCheck after = check;
  Kind last = Kind::NoKey;
  if (!FollowAnswers(chunk, after, last, reason)) return false;
  // A chunk cut elsewhere would hold part of a tick, so the last answer has to be a pause.
  if (last != Kind::Pause) {
    reason = "the chunk does not end just after a pause";
    return false;
  }
  check = std::move(after);
  return true;
}

bool AssembleRecording(const RecordingHeader& header, std::string answers, const StreamEnd& end,
                       Recording& recording, std::string& reason) {
  if (answers.size() > kMaxAnswerBytes) {
    reason = "longer than any game's answers";
    return false;
  }
  ChunkCheck check;
  // Starting at Pause lets empty answers through when the end also says 0 pauses. For other input
  // the walk overwrites it.
  Kind last = Kind::Pause;
  if (!FollowAnswers(answers, check, last, reason)) return false;
  if (last != Kind::Pause || check.pauses != end.pauses) {
    reason = "the stream's answers hold " + std::to_string(check.pauses) + " ticks, its end says " +
             std::to_string(end.pauses);
    return false;
  }
  recording.header = header;
  // The format version and interval are set here and not taken from the caller's header, while
  // pauses and the final fingerprint come from the end.
  recording.header.formatVersion = kRecordingFormatVersion;
  recording.header.fingerprintEvery = kFingerprintEvery;
  recording.header.pauses = end.pauses;
  recording.header.finalFingerprint = end.finalFingerprint;
  recording.answers = std::move(answers);
  return true;
}
