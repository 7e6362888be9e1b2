/*
 * Keeps HTTP load on several servers and later checks what they promised. Each thread makes a
 * recording, posts it to the next server in turn and notes the id and score of an accepted run,
 * while a run without an answer goes out again unchanged. The threads share the stop flag, the
 * refusal count and, under the mutex, the map of acknowledged runs. CheckAcknowledged, given such
 * a map, reads the whole table first and then looks up each run.
 */
#include "tests/server/load_client.h"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <random>

#include "tests/server/fake_verifier.h"

namespace {
constexpr int kPageRows = 100;
}

LoadClients::LoadClients(std::vector<int> ports, int clients) : ports_(std::move(ports)) {
  for (int i = 0; i < clients; ++i) threads_.emplace_back([this, i] { Run(i); });
}

LoadClients::~LoadClients() {
  Stop();
}

void LoadClients::Stop() {
  stop_ = true;
  // The joinable test lets a test call Stop() and the destructor call it again.
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
}

void LoadClients::Run(int client) {
  std::mt19937 random(client);
  // The client number fills the high half, so clients never share a nonce: client 1 counts up from
  // 4294967296.
  int64_t nonce = int64_t(client) << 32;
  std::string recording = FakeRecording(random() % 100000, "", nonce);
  // Each client is a player of its own name, sent with its secret once it
  // has one. An answer lost with the claim in it loses the name: the client
  // goes on under a new one.
  int names = 0;
  std::string name = "Load " + std::to_string(client), secret;
  // Clients start on different ports, and `continue` still advances the turn, so a resend tries
  // the next server.
  for (size_t turn = client; !stop_; ++turn) {
    httplib::Client http("127.0.0.1", ports_[turn % ports_.size()]);
    http.set_connection_timeout(1);
    http.set_read_timeout(30);
    httplib::Headers headers;
    if (!secret.empty()) headers.emplace("X-Quenk-Secret", secret);
    const auto result = http.Post("/api/runs?name=" + httplib::detail::encode_query_param(name),
                                  headers, recording, "application/octet-stream");
    if (!result || result->status >= 500) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;  // no answer: send the same run again
    }
    if (result->status == 403 && secret.empty()) {
      name = "Load " + std::to_string(client) + "." + std::to_string(++names);
      continue;
    }
    if (result->status == 200 || result->status == 201) {
      const auto body = nlohmann::json::parse(result->body);
      if (body.contains("secret")) secret = body["secret"];
      std::lock_guard lock(mutex_);
      acknowledged_[body["id"]] = body["score"];
    } else {
      // This includes a 403 with a secret in hand; the run is dropped and a new one made.
      ++refused_;
    }
    recording = FakeRecording(random() % 100000, "", ++nonce);
  }
}

std::map<std::string, int64_t> LoadClients::Acknowledged() {
  std::lock_guard lock(mutex_);
  return acknowledged_;
}

std::string CheckAcknowledged(int port, const std::map<std::string, int64_t>& acknowledged) {
  httplib::Client http("127.0.0.1", port);
  // A server just restarted under a sanitizer may take seconds to answer.
  http.set_read_timeout(kCheckAnswerSeconds);
  std::string faults;
  std::map<std::string, int64_t> ranks;
  int64_t previous = INT64_MAX;
  for (int offset = 0;; offset += kPageRows) {
    const auto page = http.Get("/api/board?limit=" + std::to_string(kPageRows) +
                               "&offset=" + std::to_string(offset));
    if (!page || page->status != 200) return "the table cannot be read\n";
    const auto entries = nlohmann::json::parse(page->body)["entries"];
    for (const auto& entry : entries) {
      if (entry["score"] > previous) faults += "the table is out of order\n";
      previous = entry["score"];
      ranks[entry["id"]] = entry["rank"];
    }
    // A short page is the last; with exactly 200 rows a third, empty page ends the loop.
    if (entries.size() < size_t(kPageRows)) break;
  }
  for (const auto& [id, score] : acknowledged) {
    const auto run = http.Get("/api/runs/" + id);
    if (!run || run->status != 200) {
      faults += "acknowledged but lost: " + id + "\n";
      continue;
    }
    const auto body = nlohmann::json::parse(run->body);
    if (body["score"] != score) faults += "another score: " + id + "\n";
    // The count comes first because ranks[id] would insert a zero rank for a missing run.
    if (!ranks.count(id) || body["rank"] != ranks[id]) faults += "not ranked: " + id + "\n";
  }
  return faults;
}
