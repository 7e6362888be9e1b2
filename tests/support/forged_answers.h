// A chunk of answers with one forged: its first "no key" made a key the
// player never typed, one the game acts on at once (Escape asks whether to
// quit). Empty when the chunk takes no key at all.
#pragma once

#include <string>

#include "platform/input/keys.h"
#include "platform/recording/recording_format.h"

inline std::string WithForgedKey(const std::string& chunk) {
  std::string forged;
  AnswerReader reader(chunk);
  Answer answer{};
  bool done = false;
  while (reader.Next(answer)) {
    if (answer.kind == Answer::Kind::NoKey && !done) {
      answer = Answer{Answer::Kind::NewKey, 0, std::string(kKeyEscape)};
      done = true;
    }
    AppendAnswer(forged, answer);
  }
  return done ? forged : "";
}
