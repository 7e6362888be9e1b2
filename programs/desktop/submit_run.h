// quenk --submit URL FILE: sends a recording to a score server under the
// player's name, with the name's secret where one is kept, and reports what
// the server made of it.
#pragma once

#include <string>

#include "programs/desktop/command_result.h"
#include "programs/desktop/score_client.h"

struct SubmitOrder {
  std::string url;        // the server's base, as http://host:port
  std::string recording;  // the file's bytes
  std::string name;       // --name; empty: the kept player line's
  std::string folder;     // the data folder, where player.txt is
};

// One line for the stored run ("stored: score N, rank N") or the refusal;
// status 0 when the server keeps the run (201, or 200: it was already
// there). A name claimed by this run has its line kept in player.txt.
CommandResult SubmitRecording(const SubmitOrder& order, const HttpPost& post);
