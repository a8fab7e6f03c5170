#include "backends/desktop/curl_http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "backends/desktop/loaded_library.hpp"
#include "platform/url_opener.hpp"

namespace lodge {

namespace {

struct Transfer {
  Http::Request id;
  std::size_t max_bytes;
  std::vector<std::uint8_t> body;
  bool too_big = false;
  char error[CURL_ERROR_SIZE] = {};
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->body.size() + n > t->max_bytes) {
    t->too_big = true;
    return 0;  // makes curl end the transfer with a write error
  }
  t->body.insert(t->body.end(), data, data + n);
  return n;
}

}  // namespace

// libcurl and the network stack under it (TLS, name lookup, authentication: a few dozen
// libraries) are opened when the first download is asked for, not with the window: most runs
// download nothing. Its functions are looked up by name from the library's stable ABI.
struct CurlHttp::Curl {
  LoadedLibrary library;
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_global_cleanup) global_cleanup = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&curl_multi_add_handle) multi_add = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;

  // The error, or "" once every function is there.
  std::string open() {
    if (!library.open("libcurl.so.4")) return "libcurl cannot be opened: " + library.error();
    library.bind(global_init, "curl_global_init");
    library.bind(global_cleanup, "curl_global_cleanup");
    library.bind(multi_init, "curl_multi_init");
    library.bind(multi_cleanup, "curl_multi_cleanup");
    library.bind(multi_wakeup, "curl_multi_wakeup");
    library.bind(multi_add, "curl_multi_add_handle");
    library.bind(multi_remove, "curl_multi_remove_handle");
    library.bind(multi_perform, "curl_multi_perform");
    library.bind(multi_info_read, "curl_multi_info_read");
    library.bind(multi_poll, "curl_multi_poll");
    library.bind(easy_init, "curl_easy_init");
    library.bind(easy_cleanup, "curl_easy_cleanup");
    library.bind(easy_setopt, "curl_easy_setopt");
    library.bind(easy_getinfo, "curl_easy_getinfo");
    library.bind(easy_strerror, "curl_easy_strerror");
    return library.complete()
               ? ""
               : "libcurl is older than the downloads need (" + library.error() + ")";
  }
};

CurlHttp::CurlHttp(PictureStore& pictures, Options options)
    : pictures_(&pictures), options_(options) {}

CurlHttp::~CurlHttp() {
  if (!started_) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl_->multi_wakeup(static_cast<CURLM*>(multi_));
  worker_.join();
  curl_->multi_cleanup(static_cast<CURLM*>(multi_));
  curl_->global_cleanup();
  // The library stays mapped: its cleanup may leave handlers that run at exit.
}

bool CurlHttp::start() {
  if (started_ || !unavailable_.empty()) return started_;
  curl_ = std::make_unique<Curl>();
  unavailable_ = curl_->open();
  if (!unavailable_.empty()) return false;
  curl_->global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_->multi_init();
  worker_ = std::thread([this] { work(); });
  started_ = true;
  return true;
}

Http::Request CurlHttp::get(const std::string& url, Done done, std::size_t max_bytes) {
  Request id = next_++;
  callbacks_.emplace(id, std::move(done));
  const bool web = is_web_address(url);
  const bool running = web && start();
  std::lock_guard lock(mutex_);
  if (!running) {
    // Refused here, but answered like any other failure: on the frame thread, later.
    Response r;
    r.error = web ? "downloads are not available: " + unavailable_ : "not an http or https address";
    outbox_.push_back({id, std::move(r)});
    ready_.notify_all();
    return id;
  }
  inbox_.push_back({id, url, std::min(max_bytes, options_.max_bytes)});
  curl_->multi_wakeup(static_cast<CURLM*>(multi_));
  return id;
}

void CurlHttp::cancel(Request request) {
  callbacks_.erase(request);
}

std::shared_ptr<const Picture> CurlHttp::decode_picture(std::span<const std::uint8_t> bytes,
                                                        Vec2 pivot, float pixels_per_unit,
                                                        int max_side) {
  auto img = decode_image(bytes, max_side);
  if (!img) return nullptr;
  return pictures_->add(std::move(*img), pivot, pixels_per_unit, "download");
}

std::optional<std::pair<int, int>> CurlHttp::picture_size(
    std::span<const std::uint8_t> bytes) const {
  return image_size(bytes);
}

std::size_t CurlHttp::deliver() {
  std::deque<Result> done;
  {
    std::lock_guard lock(mutex_);
    done.swap(outbox_);
  }
  std::size_t ran = 0;
  for (Result& r : done) {
    auto it = callbacks_.find(r.id);
    if (it == callbacks_.end()) continue;  // cancelled
    Done fn = std::move(it->second);
    callbacks_.erase(it);
    fn(r.response);
    ++ran;
  }
  return ran;
}

bool CurlHttp::wait_for_result(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return ready_.wait_for(lock, limit, [this] { return !outbox_.empty(); });
}

void CurlHttp::work() {
  const Curl& c = *curl_;
  auto* multi = static_cast<CURLM*>(multi_);
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;
  for (;;) {
    std::deque<Job> jobs;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      jobs.swap(inbox_);
    }
    for (Job& j : jobs) {
      CURL* e = c.easy_init();
      auto t = std::make_unique<Transfer>();
      t->id = j.id;
      t->max_bytes = j.max_bytes;
      c.easy_setopt(e, CURLOPT_URL, j.url.c_str());
      c.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
      c.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      c.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
      c.easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
      c.easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeout.count()));
      c.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                    static_cast<long>(options_.connect_timeout.count()));
      // Signals cannot reach the right thread; timeouts are kept without them.
      c.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
      c.easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
      c.easy_setopt(e, CURLOPT_USERAGENT, "HollowLodge/0.1");
      // A proxy set for the machine must not swallow requests to this machine itself.
      c.easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
      c.easy_setopt(e, CURLOPT_WRITEFUNCTION, on_data);
      c.easy_setopt(e, CURLOPT_WRITEDATA, t.get());
      c.easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
      c.multi_add(multi, e);
      running.emplace(e, std::move(t));
    }

    int still = 0;
    c.multi_perform(multi, &still);
    int left = 0;
    while (CURLMsg* m = c.multi_info_read(multi, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      CURL* e = m->easy_handle;
      auto it = running.find(e);
      Result r;
      r.id = it->second->id;
      if (m->data.result == CURLE_OK) {
        long status = 0;
        c.easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        r.response.status = static_cast<int>(status);
        r.response.body = std::move(it->second->body);
      } else if (it->second->too_big) {
        r.response.error = "answer larger than " + std::to_string(it->second->max_bytes) + " bytes";
      } else {
        r.response.error =
            it->second->error[0] ? it->second->error : c.easy_strerror(m->data.result);
      }
      c.multi_remove(multi, e);
      c.easy_cleanup(e);
      running.erase(it);
      std::lock_guard lock(mutex_);
      outbox_.push_back(std::move(r));
      ready_.notify_all();
    }
    c.multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  for (auto& [e, t] : running) {
    c.multi_remove(multi, e);
    c.easy_cleanup(e);
  }
}

}  // namespace lodge
