// The page keeps the recording of the last game played, in the stored
// directory (IndexedDB) beside hiscore.txt, so that it outlives a reload:
//   last-game.qrec   the recording, as a file of the recording format
//   last-game.txt    its score and its day ("" for the ordinary game), a line
//                    each, each line ended by CR LF
// platform/web/recordings.js reads both for the download and for other
// scripts of the page.
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* kLastGameFileName = "last-game.qrec";
inline constexpr const char* kLastGameNoteName = "last-game.txt";

// Called when a game has ended, with its recording: keeps it, with the
// game's score and day, stores the directory and tells the page.
void KeepLastGame(std::string recording);

// The note's bytes.
std::string LastGameNote(int32_t score, const std::string& day);
