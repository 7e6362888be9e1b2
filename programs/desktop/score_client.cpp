/*
 * Runs blocking HTTP requests, each on a curl handle of its own. Request does the common setup and
 * the transfer, while its `receive` argument chooses where the answer's body goes: KeepBody
 * collects it in the answer, and StreamOverHttp passes it on piece by piece. An HTTP error status
 * is not a failure here, so a refusal arrives with its status and body. `failure` is set when curl
 * cannot start or the transfer does not complete.
 */
#include "programs/desktop/score_client.h"

#include <curl/curl.h>

#include <memory>

namespace {

constexpr const char* kProtocols = "http,https";

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Keeps the answer, refusing (which ends the transfer) once it is too long.
size_t TakeAnswer(char* data, size_t size, size_t count, void* target) {
  auto* body = static_cast<std::string*>(target);
  const size_t bytes = size * count;
  // Returning a count other than the one offered makes libcurl end the transfer with a write
  // error. With 60,000 bytes kept, a piece of 6,000 would pass the limit of 65,536 and is refused;
  // a total of exactly 65,536 is kept.
  if (body->size() + bytes > kMaxServerAnswerBytes) return 0;
  body->append(data, bytes);
  return bytes;
}

// Hands the pieces of a streamed answer on; false from the taker ends it.
size_t PassAnswer(char* data, size_t size, size_t count, void* target) {
  const auto* take = static_cast<const TakeBytes*>(target);
  const size_t bytes = size * count;
  return (*take)(std::string_view(data, bytes)) ? bytes : 0;
}

// libcurl asks this about once a second, bytes or not: non-zero ends it.
int StopWhenAsked(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

// One request: `body` is POSTed unless null; the answer's body goes to the
// write function set by `receive`.
template <class Receive>
HttpAnswer Request(const std::string& url, const std::vector<std::string>& headers,
                   const std::string* body, long timeoutSeconds, const Receive& receive) {
  HttpAnswer answer;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    answer.failure = "the HTTP client could not start";
    return answer;
  }
  std::unique_ptr<curl_slist, CurlDeleter> list;
  for (const std::string& header : headers) {
    // The append returns the list's head, so ownership is released first; otherwise reset would
    // free the very list that was just extended.
    list.reset(curl_slist_append(list.release(), header.c_str()));
  }
  // A server that takes the body at once: no "Expect: 100-continue" round.
  list.reset(curl_slist_append(list.release(), "Expect:"));
  // Starts empty so that the check after the transfer can tell whether libcurl wrote a message of
  // its own.
  char error[CURL_ERROR_SIZE] = "";
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kProtocols);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  if (body) {
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // libcurl does not copy these bytes, so `body` must outlive the transfer. The explicit size
    // lets it contain zero bytes.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  }
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list.get());
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  receive(handle, answer);
  const CURLcode result = curl_easy_perform(handle);
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
  if (result != CURLE_OK) {
    answer.failure = error[0] != '\0' ? error : curl_easy_strerror(result);
    // A partial body is dropped, so that it cannot be taken for a whole answer.
    answer.body.clear();
  }
  return answer;
}

void KeepBody(CURL* handle, HttpAnswer& answer) {
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, TakeAnswer);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer.body);
}

}  // namespace

HttpAnswer PostOverHttp(const std::string& url, const std::vector<std::string>& headers,
                        const std::string& body) {
  HttpAnswer answer = Request(url, headers, &body, kRequestTimeoutSeconds, KeepBody);
  // The status line may have arrived before the transfer broke: a 201 whose body grows too long
  // still ends as 0, which callers read as no answer.
  if (!answer.failure.empty()) answer.status = 0;
  return answer;
}

HttpAnswer GetOverHttp(const std::string& url, const std::vector<std::string>& headers) {
  HttpAnswer answer = Request(url, headers, nullptr, kRequestTimeoutSeconds, KeepBody);
  if (!answer.failure.empty()) answer.status = 0;
  return answer;
}

HttpAnswer StreamOverHttp(const std::string& url, const std::vector<std::string>& headers,
                          const TakeBytes& take, const std::atomic<bool>& stop) {
  // Zero turns off libcurl's limit on the whole transfer; the connect timeout set in Request still
  // holds.
  constexpr long kNoTimeBound = 0;
  return Request(url, headers, nullptr, kNoTimeBound, [&](CURL* handle, HttpAnswer&) {
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, PassAnswer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &take);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, StopWhenAsked);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &stop);
    // libcurl calls the progress function only when this is off, so without it `stop` would go
    // unseen.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  });
}

std::string QueryEscaped(std::string_view text) {
  char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (!escaped) return {};
  std::string result = escaped;
  curl_free(escaped);
  return result;
}
