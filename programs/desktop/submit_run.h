// quenk --submit URL FILE: sends a recording to a score server under the
// player's name, with the name's secret where one is kept, and reports what
// the server made of it.
#pragma once

#include <string>

#include "programs/desktop/command_result.h"
#include "programs/desktop/score_client.h"

// The headers a run goes with: the name's secret, and its bytes' type.
inline constexpr const char* kSecretHeader = "X-Quenk-Secret: ";
inline constexpr const char* kBodyType = "Content-Type: application/octet-stream";

struct SubmitOrder {
  std::string url;        // the server's base, as http://host:port
  std::string recording;  // the file's bytes
  std::string name;       // --name; empty: the kept player line's
  std::string folder;     // the data folder, where player.txt is
};

// The name a run goes under (`name`, else the kept player line's) and the
// secret sent with it (the kept one, only with its own name); `problem`
// when there is no name to send.
struct RunSender {
  std::string name;
  std::string secret;
  std::string problem;
};
RunSender ChooseRunSender(const std::string& name, const std::string& folder);

// What the server's answer to a run sent under `name` says (as below), the
// secret of a name it claimed kept in `folder`.
CommandResult RunAnswered(const std::string& folder, const std::string& name,
                          const HttpAnswer& answer);

// What the server says is shown, never obeyed: control bytes become '?'.
std::string Printable(std::string text);

// One line for the stored run ("stored: score N, rank N") or the refusal;
// status 0 when the server keeps the run (201, or 200: it was already
// there). A name claimed by this run has its line kept in player.txt.
CommandResult SubmitRecording(const SubmitOrder& order, const HttpPost& post);
