/*
 * Turns a game's header, chunks and end into HTTP requests. The queueing methods put messages in
 * queue_ under lock_; Run takes them out in order on thread_ and passes them to Send with the lock
 * released. Run's one Stream holds the id, key and chunk number between messages, so a header must
 * come before its chunks and end. Once a stream has stopped, Send drops its messages until the
 * next header begins a new one. Finish lets the queue drain before it joins the thread.
 */
#include "programs/desktop/live_sender.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "platform/recording/stream_pieces.h"
#include "programs/desktop/submit_run.h"

namespace {

using nlohmann::json;

constexpr long kOk = 200;
constexpr long kCreated = 201;
constexpr long kConflict = 409;
constexpr const char* kKeyHeader = "X-Quenk-Stream-Key: ";

std::string Base(std::string url) {
  while (url.ends_with('/')) url.pop_back();
  return url;
}

std::optional<long long> Count(const json& body, const char* key) {
  if (!body.is_object()) return std::nullopt;
  const auto found = body.find(key);
  if (found == body.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<long long>();
}

std::string Text(const json& body, const char* key) {
  if (!body.is_object()) return {};
  const auto found = body.find(key);
  return found != body.end() && found->is_string() ? found->get<std::string>() : "";
}

// The server's reason for a refusal, shown as text.
std::string Refusal(const HttpAnswer& answer) {
  // With exceptions turned off, a body that is not JSON gives an empty reason, and only the status
  // is shown.
  const std::string reason = Printable(Text(json::parse(answer.body, nullptr, false), "error"));
  return "HTTP " + std::to_string(answer.status) + (reason.empty() ? "" : ": " + reason);
}

// An id as the server hands them out: hexadecimal, nothing a URL would mind.
bool IsStreamId(const std::string& id) {
  // The id goes into request paths unescaped, which is why other characters are refused. The cast
  // matters because isxdigit is undefined for negative char values.
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
  });
}

}  // namespace

// The game being sent: where it is on the server, the next chunk's number,
// and whether it is still worth sending.
struct LiveSender::Stream {
  bool alive = false;
  std::string id;
  std::string key;
  std::string name;
  long long seq = 0;  // the number of the next chunk queued
};

// thread_ is the last member declared, so everything Run reads is built before the thread starts.
LiveSender::LiveSender(LiveOrder order, LiveHttp http, LiveReport report, LiveRetry retry)
    : order_(std::move(order)),
      http_(std::move(http)),
      report_(std::move(report)),
      retry_(retry),
      thread_([this] { Run(); }) {}

LiveSender::~LiveSender() {
  Finish();
}

void LiveSender::GameStarted(std::string header) {
  Queue(Kind::Header, std::move(header));
}

void LiveSender::Chunk(std::string chunk) {
  Queue(Kind::Chunk, std::move(chunk));
}

void LiveSender::GameEnded(std::string end) {
  Queue(Kind::End, std::move(end));
}

void LiveSender::Queue(Kind kind, std::string bytes) {
  {
    std::lock_guard guard(lock_);
    if (kind == Kind::Header) overflowed_ = false;
    if (overflowed_) return;
    if (queuedBytes_ + bytes.size() > kMaxQueuedBytes) {
      // The server is too far behind: this game's stream is given up, and
      // its chunks make room for the next game's.
      overflowed_ = true;
      std::erase_if(queue_, [](const Message& m) { return m.kind != Kind::Header; });
      queuedBytes_ = 0;
      // Headers stay in the queue, so the count is made anew from them rather than left at zero.
      for (const Message& m : queue_) queuedBytes_ += m.bytes.size();
      queue_.push_back({Kind::End, ""});  // an end without bytes: given up
      wake_.notify_one();
      return;
    }
    queuedBytes_ += bytes.size();
    queue_.push_back({kind, std::move(bytes)});
  }
  wake_.notify_one();
}

// A second call, as from the destructor after an explicit one, returns at once. The lock is
// released before the join, because Run needs it to empty the queue.
void LiveSender::Finish() {
  {
    std::lock_guard guard(lock_);
    if (finishing_) return;
    finishing_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void LiveSender::Run() {
  Stream stream;
  for (;;) {
    Message message;
    {
      std::unique_lock guard(lock_);
      wake_.wait(guard, [this] { return !queue_.empty() || finishing_; });
      // The wait ends with an empty queue only when finishing_ is set, so messages already queued
      // are sent first.
      if (queue_.empty()) return;
      message = std::move(queue_.front());
      queue_.pop_front();
      queuedBytes_ -= message.bytes.size();
    }
    Send(stream, message);
  }
}

namespace {

// A request, made again while no answer comes, waiting longer each time,
// until `retry.giveUpMs` have passed.
HttpAnswer Persist(const LiveRetry& retry, const std::function<HttpAnswer()>& request) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  int waitMs = retry.retryMs;
  for (;;) {
    HttpAnswer answer = request();
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // Status 0 means no answer came; any other status, a refusal too, goes back at once. The next
    // wait counts toward the limit before it is slept: with 57000 ms spent and 4000 to wait, 61000
    // passes 60000 and the failure is returned.
    if (answer.status != 0 || spent.count() + waitMs > retry.giveUpMs) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    waitMs = std::min(waitMs * 2, retry.maxRetryMs);
  }
}

}  // namespace

void LiveSender::Send(Stream& stream, const Message& message) {
  const std::string base = Base(order_.url);
  auto stop = [&](const std::string& why) {
    stream.alive = false;
    report_(Failed("the live stream stopped: " + why + "; the game goes on unseen"));
  };
  if (message.kind == Kind::Header) {
    // Sets seq back to 0 and alive to false, so a return before the server accepts the game leaves
    // its chunks ignored.
    stream = Stream{};
    const RunSender sender = ChooseRunSender(order_.name, order_.folder);
    if (!sender.problem.empty()) return report_(Failed(sender.problem));
    std::vector<std::string> headers = {kBodyType};
    if (!sender.secret.empty()) headers.push_back(kSecretHeader + sender.secret);
    const std::string url = base + "/api/live?name=" + QueryEscaped(sender.name);
    const HttpAnswer answer =
        Persist(retry_, [&] { return http_.post(url, headers, message.bytes); });
    if (answer.status == 0) return stop("cannot reach " + Printable(base) + ": " + answer.failure);
    const json body = json::parse(answer.body, nullptr, false);
    stream.id = Text(body, "id");
    stream.key = Text(body, "key");
    if (answer.status != kCreated) return stop("the server refused it (" + Refusal(answer) + ")");
    if (!IsStreamId(stream.id) || stream.key.empty()) {
      return stop("the server's answer cannot be read");
    }
    stream.alive = true;
    stream.name = sender.name;
    report_({0,
             "watch it live: " + base + "/?live=" + stream.id + " (or quenk --watch " + base +
                 "/live/" + stream.id + ")\n",
             ""});
    return;
  }
  if (!stream.alive) return;
  const std::string at = base + "/api/live/" + stream.id;
  const std::vector<std::string> headers = {kBodyType, kKeyHeader + stream.key};
  if (message.kind == Kind::End) {
    // Queue's mark for an overflow: the stream stops here without an end being posted.
    if (message.bytes.empty()) return stop("the server fell too far behind");
    const HttpAnswer answer =
        Persist(retry_, [&] { return http_.post(at + "/end", headers, message.bytes); });
    stream.alive = false;
    if (answer.status == 0) {
      return report_(
          Failed("cannot reach " + Printable(base) + " at the game's end: " + answer.failure));
    }
    return report_(RunAnswered(order_.folder, stream.name, answer));
  }
  // A chunk: after a dropped connection, the server says which it has.
  const long long seq = stream.seq++;
  // seq is taken once, outside the retries, so each repeat carries the same number.
  HttpAnswer answer = Persist(retry_, [&]() -> HttpAnswer {
    HttpAnswer sent = http_.post(at + "/chunks?seq=" + std::to_string(seq), headers, message.bytes);
    if (sent.status != 0) return sent;
    const HttpAnswer state = http_.get(at);
    const auto next = Count(json::parse(state.body, nullptr, false), "next");
    // The chunk may have arrived though its answer was lost. For seq 5, a next of 6 means it is
    // stored and counts as sent, while 5 means it is posted again.
    if (state.status == kOk && next && *next > seq) return {kOk, state.body, ""};
    return sent;  // not there yet: send it again
  });
  if (answer.status == 0) return stop("cannot reach " + Printable(base) + ": " + answer.failure);
  const auto next = Count(json::parse(answer.body, nullptr, false), "next");
  // A conflict is no failure when the server's count is already past this chunk, as after a repeat
  // of one it had.
  if (answer.status == kOk || (answer.status == kConflict && next && *next > seq)) return;
  stop("the server refused a chunk (" + Refusal(answer) + ")");
}

// The callbacks hold a reference, so `sender` must outlive the pieces.
StreamPieces PiecesFor(LiveSender& sender) {
  return {[&sender](std::string header) { sender.GameStarted(std::move(header)); },
          [&sender](std::string chunk) { sender.Chunk(std::move(chunk)); },
          [&sender](std::string end) { sender.GameEnded(std::move(end)); }};
}
