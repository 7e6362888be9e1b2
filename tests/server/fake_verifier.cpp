/*
 * Judges a one-line text of key=value words in place of a real replay, and builds such lines for
 * the tests. The judge splits the line into a map, burns CPU time if asked, then converts the
 * fields; a failure returns early with a reason.
 */
#include "tests/server/fake_verifier.h"

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// Counts this thread's CPU time alone, so time spent waiting or work in other threads does not
// shorten a burn.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BurnCpu(double seconds) {
  const double end = ThreadCpuSeconds() + seconds;
  while (ThreadCpuSeconds() < end) {
  }
}

}  // namespace

RunVerdict FakeVerify(std::string_view recording) {
  RunVerdict verdict;
  std::istringstream in{std::string(recording)};
  std::string word;
  if (!(in >> word) || word != "FAKE") {
    verdict.reason = "not a recording";
    return verdict;
  }
  std::map<std::string, std::string> fields;
  while (in >> word) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos) {
      verdict.reason = "a field without a value";
      return verdict;
    }
    // A repeated key overwrites the earlier one, and unknown keys such as nonce are kept but never
    // read.
    fields[word.substr(0, equals)] = word.substr(equals + 1);
  }
  // A costly recording: the replay's CPU time in milliseconds, spent first.
  if (fields.count("cpu")) BurnCpu(std::atof(fields["cpu"].c_str()) / 1000);
  try {
    // at() throws for a missing key just as stoll does for a bad number, so one handler covers
    // both.
    verdict.score = std::stoll(fields.at("score"));
    verdict.stage = std::stoi(fields.at("stage"));
    verdict.ticks = std::stoll(fields.at("ticks"));
    verdict.gameVersion = fields.at("version");
  } catch (const std::exception&) {
    verdict.reason = "a field is missing or bad";
    return verdict;
  }
  verdict.day = fields["day"];
  try {
    verdict.playedAt = fields.contains("played")
                           ? std::stoll(fields["played"])
                           : std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
  } catch (const std::exception&) {
    verdict.reason = "a bad time of play";
    return verdict;
  }
  // Reached only when every conversion succeeded.
  verdict.whole = true;
  return verdict;
}

std::string FakeRecording(int64_t score, const std::string& day, int64_t nonce,
                          const std::string& version) {
  // A score of 5000 gives stage 6 and 15000 ticks. The nonce makes recordings of equal score and
  // day differ in their bytes.
  std::string text = "FAKE version=" + version + " score=" + std::to_string(score) +
                     " stage=" + std::to_string(1 + score / 1000) +
                     " ticks=" + std::to_string(score * 3) + " nonce=" + std::to_string(nonce);
  if (!day.empty()) text += " day=" + day;
  return text;
}
