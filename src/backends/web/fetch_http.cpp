#include "backends/web/fetch_http.hpp"

#include "backends/web/web_js.hpp"
#include "engine/picture_header.hpp"
#include "platform/url_opener.hpp"

namespace lodge {

Http::Request FetchHttp::get(const std::string& url, Done done, std::size_t max_bytes) {
  Request id = next_++;
  const bool own = is_own_address(url);
  if (!own && !is_web_address(url)) {
    Response r;
    r.error = "not an http or https address";
    pending_[id] = std::move(done);
    done_.emplace_back(id, std::move(r));
    return id;
  }
  pending_[id] = std::move(done);
  lodge_web_fetch(static_cast<unsigned>(id), url.c_str(), static_cast<double>(max_bytes),
                  own ? 1 : 0);
  return id;
}

void FetchHttp::finished(unsigned id, Response response) {
  // Request numbers cross to the page as 32 bits; this session never makes four billion.
  done_.emplace_back(static_cast<Request>(id), std::move(response));
}

std::size_t FetchHttp::deliver() {
  std::size_t ran = 0;
  std::deque<std::pair<Request, Response>> now;
  now.swap(done_);
  for (auto& [id, response] : now) {
    auto it = pending_.find(id);
    if (it == pending_.end()) continue;  // cancelled
    Done done = std::move(it->second);
    pending_.erase(it);
    done(response);
    ++ran;
  }
  return ran;
}

std::optional<std::pair<int, int>> FetchHttp::picture_size(
    std::span<const std::uint8_t> bytes) const {
  return encoded_picture_size(bytes);
}

std::shared_ptr<const Picture> FetchHttp::decode_picture(std::span<const std::uint8_t> bytes,
                                                         Vec2 pivot, float pixels_per_unit,
                                                         int max_side) {
  auto size = encoded_picture_size(bytes);
  if (!size || size->first > max_side || size->second > max_side) return nullptr;
  return pictures_->add_encoded(bytes, size->first, size->second, pivot, pixels_per_unit);
}

}  // namespace lodge
