// The folder the best score is kept in: the working folder, the one
// --data-dir names, or the user's data folder (--user-data, which the
// desktop entry passes), and the line a player reads when a score is lost.
#pragma once

#include <string>
#include <string_view>

#include "platform/saves/hiscore_file.h"
#include "programs/desktop/command_line.h"

inline constexpr int kNoDataFolderStatus = 1;

// $XDG_DATA_HOME/quenk, or ~/.local/share/quenk when XDG_DATA_HOME is unset,
// empty or relative (as the XDG base directory rules have it); empty when
// there is no home either.
std::string UserDataFolder(const char* xdgDataHome, const char* home);

// Makes the chosen folder when missing and enters it, so the game keeps its
// file there. False, after one line on standard error, when it cannot, or
// when someone else could choose where its files go: a folder of another
// user's that others may write, or a link another user planted in a shared
// folder such as /tmp.
bool EnterDataFolder(const CommandLine& command);

// The folder entered, as an absolute path where the system can tell it.
const std::string& EnteredDataFolder();

// The line for a best score that could not be saved: the file and the reason.
std::string ScoreNotKeptLine(std::string_view folder, int error,
                             std::string_view file = kHiScoreFileName);

// Writes that line, naming the folder entered, to standard error.
void ReportScoreNotKept(const char* file, int error);
