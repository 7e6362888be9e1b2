/*
 * Keeps this server's live games by id, and relayed copies of other servers' games watched here.
 * Start checks the header, version, sender and limits before it registers a game; a sweeper thread
 * closes idle games and forgets finished ones. mutex_ guards the maps and is taken before a game's
 * own lock. It is released before a game is created or closed, because both publish through the
 * share.
 */
#include "server/live/live_games.h"

#include <openssl/rand.h>

#include <chrono>

#include "server/live/server_events.h"
#include "server/player_name.h"
#include "server/score_service.h"
#include "verify/sha256_hex.h"

namespace {

constexpr size_t kIdBytes = 16;   // 32 hex digits
constexpr size_t kKeyBytes = 32;  // 43 base64url characters
constexpr auto kSweepEvery = std::chrono::seconds(1);

std::string RandomBytes(size_t count) {
  std::string bytes(count, '\0');
  // A failure throws, since the buffer still holds zeros that would otherwise become an id or a
  // key.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(count)) != 1)
    throw std::runtime_error("no random bytes");
  return bytes;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char byte : bytes) {
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed: 0xAB
    // gives "ab".
    out += kDigits[uint8_t(byte) >> 4];
    out += kDigits[uint8_t(byte) & 15];
  }
  return out;
}

std::string Base64Url(std::string_view bytes) {
  // 32 bytes make 44 Base64 characters, the last a '=' of padding; without it 43 remain.
  std::string text = Base64(bytes);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return text;
}

int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

LiveGames::LiveGames(ScoreService& service, LiveOptions options, std::unique_ptr<LiveShare> share)
    : service_(service), options_(std::move(options)), share_(std::move(share)) {
  // Started in the body, when every member the thread uses has been built.
  sweeper_ = std::thread([this] { Sweep(); });
  if (share_) share_->Follow([this](const std::string& id) { Relay(id); });
}

LiveGames::~LiveGames() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the sweeper cannot test it, miss the notify and sleep on.
    stopping_ = true;
  }
  wake_.notify_all();
  sweeper_.join();
  // The games close, and say so to the other servers, before the share goes.
  std::map<std::string, std::shared_ptr<LiveGame>> games, relays;
  {
    // The maps are emptied under the lock but the games destroyed outside it: a Relay call from
    // the share can still take mutex_, and finds nothing to do.
    std::lock_guard lock(mutex_);
    games.swap(games_);
    relays.swap(relays_);
  }
  games.clear();
  share_.reset();
}

LiveStart LiveGames::Start(const std::string& name, const std::string& secret,
                           const std::string& address, std::string header) {
  LiveGame::Start start;
  std::string reason;
  if (!DecodeStreamHeader(header, start.decoded, reason)) return {400, reason, {}, {}};
  if (start.decoded.gameVersion != service_.Options().gameVersion)
    return {422,
            "streamed by version " + start.decoded.gameVersion +
                " of the game, this server takes " + service_.Options().gameVersion,
            {},
            {}};
  const SubmitResult sender = service_.CheckSender(name, secret);
  // Status 0 means the sender is accepted; anything else is passed on as the answer.
  if (sender.status != 0) return {sender.status, sender.error, {}, {}};
  const PlayerName player = ReadPlayerName(name);
  start.name = name;
  start.skeleton = player.skeleton;
  start.secret = secret;
  start.address = address;
  start.header = std::move(header);
  start.started = UnixNow();
  start.id = Hex(RandomBytes(kIdBytes));
  const std::string key = Base64Url(RandomBytes(kKeyBytes));
  // The game keeps only the hash; the key itself leaves once, in the answer.
  start.keyHash = Sha256Hex(key);
  std::shared_ptr<LiveGame> older;
  {
    std::lock_guard lock(mutex_);
    size_t streams = 0, playing = 0;
    for (const auto& [id, game] : games_) {
      if (game->State() != LiveState::Playing) continue;
      ++playing;
      if (game->address() == address) ++streams;
      // Names are matched by skeleton, so two spellings that share one count as the same player.
      if (game->skeleton() == start.skeleton) older = game;
    }
    // A game about to be replaced gives up its place: with 200 of 200 playing, a player who holds
    // one of them may still start again.
    if (playing >= options_.games && !older)
      return {503, "this server holds as many live games as it can; try again later", {}, {}};
    // The same holds per address, but only if the older game came from this address; one from
    // elsewhere frees no place here.
    if (streams >= options_.streamsPerAddress && !(older && older->address() == address))
      return {429, "too many live games from this address", {}, {}};
  }
  // A second game under one name: the player started again elsewhere.
  if (older) older->Close("replaced by a newer game");
  std::shared_ptr<LiveReplay> replay;
  if (!options_.workerCommand.empty())
    replay = std::make_shared<LiveReplay>(options_.workerCommand, start.header);
  LiveGame::Publisher publish;
  if (share_)
    publish = [share = share_.get()](const LiveInfo& info, int64_t order,
                                     const std::string& event) {
      share->Publish(info, order, event);
    };
  // Built before mutex_ is taken, as the constructor already publishes the header.
  auto game = std::make_shared<LiveGame>(std::move(start), std::move(replay), std::move(publish));
  std::lock_guard lock(mutex_);
  games_[game->id()] = game;
  return {201, "", game->id(), key};
}

std::shared_ptr<LiveGame> LiveGames::Find(const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto found = games_.find(id);
  return found == games_.end() ? nullptr : found->second;
}

std::optional<LiveInfo> LiveGames::Info(const std::string& id) {
  if (const auto game = Find(id)) return game->Info();
  return share_ ? share_->Other(id) : std::nullopt;
}

std::shared_ptr<LiveGame> LiveGames::Watchable(const std::string& id) {
  if (auto game = Find(id)) return game;
  if (!share_) return nullptr;
  {
    std::lock_guard lock(mutex_);
    if (const auto found = relays_.find(id); found != relays_.end()) return found->second;
  }
  const std::optional<LiveInfo> info = share_->Other(id);
  if (!info) return nullptr;
  std::shared_ptr<LiveGame> relay;
  {
    std::lock_guard lock(mutex_);
    // mutex_ was free while the share was asked, so another thread may have added this relay;
    // try_emplace then keeps that one, and all watchers share it.
    auto [found, added] = relays_.try_emplace(id, nullptr);
    if (added) found->second = LiveGame::MakeRelay(*info);
    relay = found->second;
  }
  Relay(id);  // what it sent before this server followed it
  return relay;
}

void LiveGames::Relay(const std::string& id) {
  std::shared_ptr<LiveGame> relay;
  {
    std::lock_guard lock(mutex_);
    const auto found = relays_.find(id);
    if (found == relays_.end()) return;  // nobody here watches it
    relay = found->second;
  }
  // Relayed() is read under this lock, so the second of two calls at once asks only for events
  // after those the first applied.
  std::lock_guard relaying(relaying_);
  for (const auto& [order, event] : share_->Events(id, relay->Relayed()))
    relay->Relay(order, event);
}

std::vector<LiveInfo> LiveGames::Playing() {
  std::vector<std::shared_ptr<LiveGame>> games;
  {
    // Only the pointers are copied under the lock; each game's Info() then runs without holding up
    // the others.
    std::lock_guard lock(mutex_);
    for (const auto& [id, game] : games_) games.push_back(game);
  }
  std::vector<LiveInfo> playing;
  for (const auto& game : games)
    if (LiveInfo info = game->Info(); info.state == "playing") playing.push_back(std::move(info));
  if (share_)
    for (LiveInfo& info : share_->OthersPlaying()) playing.push_back(std::move(info));
  return playing;
}

std::shared_ptr<HttpStream> LiveGames::Watch(LiveGame& game, const std::string& address,
                                             int64_t lastEventId) {
  std::lock_guard lock(mutex_);
  // Weak pointers count an address's streams without keeping them alive. Counting and adding
  // happen under one lock, so two requests cannot both take the last place.
  auto& mine = watchers_[address];
  std::erase_if(mine, [](const auto& weak) {
    const auto stream = weak.lock();
    return !stream || stream->Closed();
  });
  if (mine.size() >= options_.watchersPerAddress) return nullptr;
  auto stream = game.Watch(lastEventId, options_.watcherQueue);
  mine.push_back(stream);
  return stream;
}

void LiveGames::Sweep() {
  std::unique_lock lock(mutex_);
  // The wait releases mutex_. It gives false after a second, which runs a pass, and true as soon
  // as stopping_ is set, which ends the thread.
  while (!wake_.wait_for(lock, kSweepEvery, [&] { return stopping_; })) {
    const auto now = LiveGame::Clock::now();
    std::vector<std::shared_ptr<LiveGame>> idle;
    for (auto it = games_.begin(); it != games_.end();) {
      const auto& game = it->second;
      if (game->State() == LiveState::Playing) {
        if (now - game->LastActivity() > options_.idleLimit) idle.push_back(game);
        ++it;
        continue;
      }
      // The time is set by the first pass that finds the game finished, and later passes keep it.
      // With keepEnded at 600 s, the game goes on the first pass more than 600 s after that.
      const auto [when, added] = finished_.try_emplace(it->first, now);
      if (now - when->second > options_.keepEnded) {
        finished_.erase(when);
        if (share_) share_->Forget(it->first);
        it = games_.erase(it);
      } else {
        ++it;
      }
    }
    // Relays have no entry in finished_; their time runs from the last event before the final one,
    // which Relay does not count as activity.
    std::erase_if(relays_, [&](const auto& entry) {
      return entry.second->State() != LiveState::Playing &&
             now - entry.second->LastActivity() > options_.keepEnded;
    });
    for (auto it = watchers_.begin(); it != watchers_.end();) {
      std::erase_if(it->second, [](const auto& weak) { return weak.expired(); });
      // Addresses with no stream left are removed, or the map would grow with every address seen.
      it = it->second.empty() ? watchers_.erase(it) : std::next(it);
    }
    // Close publishes, so it runs unlocked; the shared pointers in idle keep the games alive
    // meanwhile.
    lock.unlock();
    for (const auto& game : idle)
      game->Close("no chunk for " + std::to_string(options_.idleLimit.count()) + " s");
    lock.lock();
  }
}
