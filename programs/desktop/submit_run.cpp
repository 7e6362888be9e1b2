/*
 * Sends a recording to a score server and turns the answer into text and a status. SubmitRecording
 * first settles the name and secret, then posts through the function it is given, and passes any
 * answer with a status to RunAnswered. A stored run is described by StoredLine, and KeepClaim then
 * saves a secret that came with it. Text from the server goes through Printable before it is
 * shown.
 */
#include "programs/desktop/submit_run.h"

#include <nlohmann/json.hpp>

#include "programs/desktop/player_command.h"
#include "programs/desktop/player_file.h"

namespace {

using nlohmann::json;

constexpr long kCreated = 201;
constexpr long kAlreadyThere = 200;
constexpr const char* kRunsPath = "/api/runs?name=";

std::string RunsUrl(std::string base, const std::string& name) {
  while (base.ends_with('/')) base.pop_back();
  return base + kRunsPath + QueryEscaped(name);
}

}  // namespace

RunSender ChooseRunSender(const std::string& name, const std::string& folder) {
  const PlayerFile kept = ReadPlayerFile(folder);
  const std::string path = folder + "/" + kPlayerFileName;
  // A refused player file stops the submission even when a name was given on the command line.
  if (kept.state == PlayerFileState::Refused) return {"", "", path + ": " + kept.reason};
  RunSender sender{name, "", ""};
  const bool hasLine = kept.state == PlayerFileState::Kept;
  if (sender.name.empty() && !hasLine) {
    sender.problem =
        "no name to send the run under: give --name NAME (" + path +
        (kept.state == PlayerFileState::None ? " is not there)" : ": " + kept.reason + ")");
  } else if (sender.name.empty()) {
    sender.name = kept.line.name;
  }
  // The kept secret belongs to the kept name alone. If the line holds "ann" and the run goes under
  // "bob", no secret is sent.
  if (hasLine && kept.line.name == sender.name) sender.secret = kept.line.token;
  return sender;
}

namespace {

// A field of the answer as text: empty when missing or of another kind.
std::string Number(const json& run, const char* key) {
  // Only integers pass: 120 gives "120", while 3.5 or "120" in quotes gives an empty string, which
  // RunAnswered treats as an unreadable answer.
  const auto found = run.find(key);
  return found != run.end() && found->is_number_integer() ? std::to_string(found->get<long long>())
                                                          : "";
}

std::string Text(const json& run, const char* key) {
  const auto found = run.find(key);
  return found != run.end() && found->is_string() ? Printable(found->get<std::string>()) : "";
}

// "stored: score 120, rank 3", with the day of a daily table and the name
// the run was first stored under when that is another.
std::string StoredLine(long status, const json& run, const std::string& name) {
  std::string line = status == kCreated ? "stored: " : "already there";
  if (status == kAlreadyThere) {
    const std::string storedName = Text(run, "name");
    // The stored name has been through Printable, so the name sent must be too, or a control byte
    // in it would make equal names look different.
    line +=
        storedName.empty() || storedName == Printable(name) ? ": " : " under " + storedName + ": ";
  }
  line += "score " + Number(run, "score") + ", rank " + Number(run, "rank");
  const std::string day = Text(run, "day");
  if (!day.empty()) line += " on the daily table of " + day;
  return line + "\n";
}

// The secret of a name this run claimed, kept; what to say about it.
CommandResult KeepClaim(const std::string& folder, const std::string& name, const json& run,
                        CommandResult result) {
  // An answer without a secret claimed no name, so the result goes back unchanged.
  const auto found = run.find("secret");
  if (found == run.end()) return result;
  const std::string secret = found->is_string() ? found->get<std::string>() : "";
  const auto line = ParsePlayerLine(secret + " " + name);
  // This default is for a line that does not parse, since ReplacePlayerLine is then not called.
  std::string reason = "the server's secret for the name is malformed";
  if (line && ReplacePlayerLine(folder, *line, reason)) {
    result.output += "the name " + Printable(name) + " is yours now: its secret is kept in " +
                     folder + "/" + kPlayerFileName + " (quenk --player shows it)\n";
    return result;
  }
  // The run itself is stored, so its line stays in the output, but the status reports that the
  // name's secret was not kept.
  result.status = kCommandFailedStatus;
  result.errors += "quenk: " + reason + "; the name " + Printable(name) +
                   " stays taken, and runs sent under it without its secret are refused\n";
  return result;
}

}  // namespace

std::string Printable(std::string text) {
  for (char& c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes; the
    // cast keeps UTF-8 letters whole. An escape byte followed by "[31m" becomes "?[31m".
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = '?';
  }
  return text;
}

CommandResult RunAnswered(const std::string& folder, const std::string& name,
                          const HttpAnswer& answer) {
  // With exceptions off, malformed JSON yields a discarded value, which is not an object and so
  // fails the checks below.
  const json body = json::parse(answer.body, nullptr, false);
  const std::string code = "HTTP " + std::to_string(answer.status);
  if (answer.status == kCreated || answer.status == kAlreadyThere) {
    if (!body.is_object() || Number(body, "score").empty() || Number(body, "rank").empty()) {
      return Failed("the score server's answer (" + code + ") cannot be read");
    }
    return KeepClaim(folder, name, body, {0, StoredLine(answer.status, body, name), ""});
  }
  const std::string reason = body.is_object() ? Text(body, "error") : "";
  return Failed("the score server refused the run (" + code +
                "): " + (reason.empty() ? "no reason given" : reason));
}

CommandResult SubmitRecording(const SubmitOrder& order, const HttpPost& post) {
  const RunSender sender = ChooseRunSender(order.name, order.folder);
  if (!sender.problem.empty()) return Failed(sender.problem);
  std::vector<std::string> headers = {kBodyType};
  if (!sender.secret.empty()) headers.push_back(kSecretHeader + sender.secret);
  const HttpAnswer answer = post(RunsUrl(order.url, sender.name), headers, order.recording);
  // Zero means that no complete answer came, so there is nothing for RunAnswered to read.
  if (answer.status == 0) {
    return Failed("cannot reach the score server at " + Printable(order.url) + ": " +
                  Printable(answer.failure));
  }
  return RunAnswered(order.folder, sender.name, answer);
}
