// The names players type for the tables. A name must read as what it is:
// the server keeps its NFKC form, refuses characters that hide, reorder or
// pile up, and names that mix scripts to pass for another name. Two names
// that read alike (the same confusable skeleton, after Unicode's UTS #39)
// are one name. The page also shows every name as text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr size_t kMaxNameCharacters = 24;

struct PlayerName {
  std::string name;      // as kept and shown: the NFKC form of what was sent
  std::string skeleton;  // names with the same skeleton are the same name
  std::string problem;   // empty when the name is acceptable, else why not, in one line
};

// Reads a name as sent (UTF-8). On a problem, `name` and `skeleton` are empty.
PlayerName ReadPlayerName(std::string_view sent);

// What a search for names compares: `text` in NFKC with its case folded
// (nothing for text that is not UTF-8).
std::optional<std::string> NameSearchKey(std::string_view text);

// Empty when `name` is acceptable, else why not, in one line.
std::string NameProblem(std::string_view name);

// Loads what reading names takes (ICU's normalisation and confusable data,
// which it loads on first use): called once before requests' threads start,
// so that none of them loads it while another reads it.
void PrepareNameChecks();
