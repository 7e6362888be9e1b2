// The one place the desktop program speaks HTTP (through libcurl): a POST
// and its answer, so everything around it can be tried without a network.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A whole request, connection included, takes at most this long: the
// server replays the game before it answers.
inline constexpr long kRequestTimeoutSeconds = 120;
inline constexpr long kConnectTimeoutSeconds = 15;
// An answer longer than this is cut off and counts as no answer.
inline constexpr size_t kMaxServerAnswerBytes = 64 * 1024;

struct HttpAnswer {
  long status = 0;  // 0: no answer came
  std::string body;
  std::string failure;  // why no answer came, when none did
};

// POSTs `body` to `url` with `headers` ("Name: value" each).
using HttpPost = std::function<HttpAnswer(
    const std::string& url, const std::vector<std::string>& headers, const std::string& body)>;

// The real one: http and https only, no redirects followed, bounded in time.
HttpAnswer PostOverHttp(const std::string& url, const std::vector<std::string>& headers,
                        const std::string& body);

// GETs `url`, bounded in time as a POST is.
HttpAnswer GetOverHttp(const std::string& url, const std::vector<std::string>& headers);

// GETs `url` and hands each piece of the answer's body to `take` as it
// arrives, for as long as the answer lasts (no time bound once connected),
// until `take` returns false or `stop` is set (seen within a second). The
// status (0 when no answer came) and why it ended; `body` stays empty.
using TakeBytes = std::function<bool(std::string_view bytes)>;
HttpAnswer StreamOverHttp(const std::string& url, const std::vector<std::string>& headers,
                          const TakeBytes& take, const std::atomic<bool>& stop);

// `text` percent-encoded for a URL's query.
std::string QueryEscaped(std::string_view text);
