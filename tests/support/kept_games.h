// The games kept under tests/replays: a recording's bytes and the score its
// .outcome says the game showed at the end.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

inline std::string KeptRecording(const std::string& name) {
  std::ifstream in(std::string(QUENK_REPLAY_DIR) + "/" + name + ".qrec", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline int64_t KeptScore(const std::string& name) {
  std::ifstream in(std::string(QUENK_REPLAY_DIR) + "/" + name + ".outcome");
  std::string word;
  int64_t score = -1;
  in >> word >> score;
  return word == "score" ? score : -1;
}
