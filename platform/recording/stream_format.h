// A game sent while it is played: a stream header when its first stage is
// set up, chunks of answers as it goes (each cut just after a pause, so it
// holds whole ticks), and an end. docs/recording_format.md ("Streaming a
// game") describes the bytes; in short:
//
//   header: "QNKS", stream format, the recording header's fields known at
//           the start (game version, day, random position, clock start,
//           played at, fingerprint interval, carried state)
//   chunk:  AppendAnswer's bytes, uncompressed, ending at a pause
//   end:    ticks, final fingerprint
//
// Header, chunks and end together are exactly one Recording: the file the
// writer makes of them is the one a recording of the same game would be.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/recording/recording_format.h"

inline constexpr uint32_t kStreamFormatVersion = 1;
// A chunk is sent every two seconds or so of play: some 30 ticks, a few
// hundred bytes. This leaves room for a long pause in the sending.
inline constexpr size_t kMaxChunkBytes = 64 * 1024;

// What a stream's end says: what the recording header says of the game's end.
struct StreamEnd {
  int64_t pauses = 0;
  uint32_t finalFingerprint = 0;
};

// The header's fields known at a game's start; its pauses and final
// fingerprint are the end's.
std::string EncodeStreamHeader(const RecordingHeader& header);
// False, with a one-line reason, when the bytes are not a whole stream
// header of this format in the writer's one form (as DecodeRecording
// reads a header). The result is a header of the newest recording format.
bool DecodeStreamHeader(std::string_view bytes, RecordingHeader& header, std::string& reason);

std::string EncodeStreamEnd(const StreamEnd& end);
bool DecodeStreamEnd(std::string_view bytes, StreamEnd& end, std::string& reason);

// Where a stream's answers stand between chunks: what the next chunk must
// follow on from to be in the writer's one form.
struct ChunkCheck {
  std::string lastKey;  // the last key taken ("same key" needs one)
  int64_t pauses = 0;   // the pauses in the chunks so far
};

// True when `chunk` is whole answers in the writer's one form, following on
// from `check`, not empty, ending just after a pause, and no longer than
// kMaxChunkBytes; `check` then stands after it. Else false with a one-line
// reason, and `check` unchanged.
bool CheckChunk(std::string_view chunk, ChunkCheck& check, std::string& reason);

// The recording a whole stream makes: its answers are the chunks' bytes one
// after the other. False, with a reason, when they are not whole answers
// ending at a pause or do not hold the end's pauses.
bool AssembleRecording(const RecordingHeader& header, std::string answers, const StreamEnd& end,
                       Recording& recording, std::string& reason);
