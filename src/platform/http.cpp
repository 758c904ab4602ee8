/*
 * Runs HTTP requests without making the caller wait. The curl client sets up a transfer in begin
 * and moves it on in poll, where curl's callbacks fill a Transfer and finished ones become
 * replies. A request that cannot start still gets a number, and its failed reply waits for the
 * next poll. The scripted client follows the same pattern without a network, pairing recorded
 * requests with answers queued beforehand or given later.
 */
#include "platform/http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <utility>

namespace vexo {

namespace {

// Curl keeps raw pointers to this object for both callbacks and for poll, so it must stay at one
// address until its easy handle is cleaned up. The map therefore holds it through a unique_ptr.
struct Transfer {
  int request = 0;
  CURL* easy = nullptr;
  std::size_t cap = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return std::string(s);
}

// One header line at a time; a status line starts the fields afresh (an interim reply's are not
// the reply's).
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  const std::string_view line(data, bytes);
  if (line.rfind("HTTP/", 0) == 0) {
    t->headers.clear();
    return bytes;
  }
  // Lines without a colon, such as the blank one ending the header block, are skipped, as are
  // oversized lines and fields past the limit. Skipping still returns the full byte count, because
  // curl aborts the transfer on any other value.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || bytes > HttpReply::kMaxHeaderBytes ||
      t->headers.size() >= HttpReply::kMaxHeaders)
    return bytes;
  t->headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
  return bytes;
}

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  // Compares with the room left: with a cap of 100 and 90 bytes held, 10 more fit and 11 are
  // refused. The body never exceeds the cap, so the subtraction cannot wrap.
  if (bytes > t->cap - t->body.size()) return 0;  // over the cap: curl aborts the transfer
  t->body.append(data, bytes);
  return bytes;
}

}  // namespace

// Each request sits in either transfers or failed_to_start until poll hands out its reply, which
// is why pending can simply add the two sizes.
struct CurlHttp::State {
  HttpSettings settings;
  CURLM* multi = nullptr;
  // Shared by the POSTs. Curl does not copy the list, so it must outlive the easy handles that use
  // it.
  curl_slist* headers = nullptr;
  int next_request = 1;
  std::map<int, std::unique_ptr<Transfer>> transfers;
  std::vector<HttpReply> failed_to_start;

  // A POST of `form_body`, or a GET without one.
  bool start(Transfer& t, const std::string& url, const std::string* form_body) {
    // Stored in the Transfer before anything can fail, so that begin can clean the handle up when
    // this returns false.
    t.easy = curl_easy_init();
    if (multi == nullptr || t.easy == nullptr) return false;
    CURL* e = t.easy;
    bool ok = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    // The size has to be set before COPYPOSTFIELDS, which copies that many bytes on the spot;
    // otherwise curl would stop at the first null byte. Because of the copy, the caller's string
    // may go once post returns.
    if (form_body)
      ok = ok &&
           curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form_body->size())) == CURLE_OK &&
           curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, form_body->c_str()) == CURLE_OK;
    else
      ok = ok && curl_easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    if (!ok) return false;
    // The list names a form content type, so a GET goes without it.
    if (form_body) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings.connect_timeout_ms);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, settings.total_timeout_ms);
    // Refuses a reply whose announced length is too large; the cap in on_data covers one whose
    // length is not known beforehand.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.max_reply_bytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    // Lets poll get from a finished easy handle back to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "vexo");
    if (!settings.ca_file.empty() && curl_easy_setopt(e, CURLOPT_CAINFO, settings.ca_file.c_str()) != CURLE_OK)
      return false;
    return curl_multi_add_handle(multi, e) == CURLM_OK;
  }
  int begin(const std::string& url, const std::string* form_body);
};

HttpSettings http_settings_from_env(const std::function<const char*(const char*)>& getenv) {
  HttpSettings s;
  // An unset variable and an empty one both leave ca_file empty.
  if (const char* ca = getenv("VEXO_STORE_CA_FILE"); ca && *ca) s.ca_file = ca;
  return s;
}

CurlHttp::CurlHttp(HttpSettings settings) : state_(std::make_unique<State>()) {
  // Curl's global set-up has to come before its other calls and is done once, however many clients
  // are made.
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  state_->settings = settings;
  state_->multi = curl_multi_init();
  state_->headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
  // No "Expect: 100-continue" round trip before larger bodies.
  if (state_->headers != nullptr) state_->headers = curl_slist_append(state_->headers, "Expect:");
}

CurlHttp::~CurlHttp() {
  // Easy handles leave the multi handle before they are cleaned up, and the multi handle goes
  // last, as libcurl requires. Without a multi handle start refuses every request, so this loop
  // then has nothing to visit.
  for (auto& [request, t] : state_->transfers) {
    curl_multi_remove_handle(state_->multi, t->easy);
    curl_easy_cleanup(t->easy);
  }
  if (state_->multi != nullptr) curl_multi_cleanup(state_->multi);
  curl_slist_free_all(state_->headers);
}

int CurlHttp::post(const std::string& url, const std::string& form_body) { return state_->begin(url, &form_body); }

int CurlHttp::get(const std::string& url) { return state_->begin(url, nullptr); }

int CurlHttp::State::begin(const std::string& url, const std::string* form_body) {
  const int request = next_request++;
  auto t = std::make_unique<Transfer>();
  t->request = request;
  t->cap = settings.max_reply_bytes;
  if (start(*t, url, form_body)) {
    transfers.emplace(request, std::move(t));
  } else {
    if (t->easy != nullptr) curl_easy_cleanup(t->easy);
    // Reported through poll like any other failure, with status 0, so callers need no second error
    // path.
    failed_to_start.push_back({request, false, 0, {}, {}});
  }
  return request;
}

void CurlHttp::poll(std::vector<HttpReply>& out) {
  for (auto& r : state_->failed_to_start) out.push_back(std::move(r));
  state_->failed_to_start.clear();
  if (state_->transfers.empty()) return;
  int running = 0;
  // Does the work that is ready now and returns; on_header and on_data run inside this call, on
  // the polling thread.
  curl_multi_perform(state_->multi, &running);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(state_->multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* easy = msg->easy_handle;
    const CURLcode result = msg->data.result;
    Transfer* t = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    HttpReply reply{t->request, false, 0, {}, {}};
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
    // Both tests are needed: a body over the cap can fail with status 200, and a 404 can complete
    // without a curl error. Redirects are not followed, so a 302 is not ok either.
    reply.ok = result == CURLE_OK && reply.status >= 200 && reply.status < 300;
    if (reply.ok) reply.body = std::move(t->body);
    // Headers are handed over even when the reply is not ok; only the body is held back.
    reply.headers = std::move(t->headers);
    // Removing the handle invalidates msg, so easy and result were copied out above. The Transfer
    // is erased last, once no handle points to it and its contents have been moved out.
    curl_multi_remove_handle(state_->multi, easy);
    curl_easy_cleanup(easy);
    state_->transfers.erase(reply.request);
    out.push_back(std::move(reply));
  }
}

std::size_t CurlHttp::pending() const { return state_->transfers.size() + state_->failed_to_start.size(); }

std::string HttpReply::header(std::string_view name) const {
  const auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             // The casts matter because tolower is undefined for negative char values.
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  for (const auto& [n, v] : headers)
    if (same(n, name)) return v;
  return "";
}

void ScriptedHttp::queue_reply(long status, std::string body, std::vector<std::pair<std::string, std::string>> headers) {
  queued_.push_back({status, std::move(body), std::move(headers)});
}

bool ScriptedHttp::respond(int request, long status, std::string body,
                           std::vector<std::pair<std::string, std::string>> headers) {
  // Erasing the number first means a second answer to the same request returns false instead of
  // producing another reply.
  if (waiting_.erase(request) == 0) return false;
  answer(request, {status, std::move(body), std::move(headers)});
  return true;
}

int ScriptedHttp::post(const std::string& url, const std::string& form_body) { return record({0, url, form_body}); }

int ScriptedHttp::get(const std::string& url) { return record({0, url, {}, true}); }

// Takes the oldest queued answer at once if there is one; otherwise the request waits for respond.
// Either way the reply is seen only on a later poll.
int ScriptedHttp::record(HttpRequest r) {
  const int request = r.request = next_request_++;
  requests_.push_back(std::move(r));
  if (queued_.empty()) {
    waiting_.insert(request);
  } else {
    answer(request, std::move(queued_.front()));
    queued_.pop_front();
  }
  return request;
}

void ScriptedHttp::answer(int request, Answer a) {
  HttpReply reply{request, a.status >= 200 && a.status < 300, a.status, {}, std::move(a.headers)};
  if (reply.ok) reply.body = std::move(a.body);
  ready_.push_back(std::move(reply));
}

void ScriptedHttp::poll(std::vector<HttpReply>& out) {
  for (auto& r : ready_) out.push_back(std::move(r));
  ready_.clear();
}

}  // namespace vexo
