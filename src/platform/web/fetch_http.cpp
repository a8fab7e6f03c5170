#include "platform/web/fetch_http.hpp"

#include <algorithm>

#include "platform/url_opener.hpp"
#include "platform/web/web_js.hpp"

namespace lodge {

std::optional<std::pair<int, int>> encoded_picture_size(std::span<const std::uint8_t> b) {
  auto be16 = [&](std::size_t at) { return (b[at] << 8) | b[at + 1]; };
  static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  if (b.size() >= 24 && std::equal(png, png + 8, b.begin()) && b[12] == 'I' && b[13] == 'H' &&
      b[14] == 'D' && b[15] == 'R') {
    auto be32 = [&](std::size_t at) {
      return static_cast<long>((static_cast<unsigned long>(be16(at)) << 16) | be16(at + 2));
    };
    long w = be32(16), h = be32(20);
    if (w <= 0 || h <= 0 || w > 1 << 24 || h > 1 << 24) return std::nullopt;
    return std::pair{static_cast<int>(w), static_cast<int>(h)};
  }
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  // JPEG: walk the segments to the frame header (SOF0..SOF15 but DHT, JPG and DAC).
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return std::nullopt;
    std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    std::size_t len = static_cast<std::size_t>(be16(at + 2));
    if (len < 2) return std::nullopt;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (at + 9 > b.size()) return std::nullopt;
      int h = be16(at + 5), w = be16(at + 7);
      if (w <= 0 || h <= 0) return std::nullopt;
      return std::pair{w, h};
    }
    at += 2 + len;
  }
  return std::nullopt;
}

Http::Request FetchHttp::get(const std::string& url, Done done, std::size_t max_bytes) {
  Request id = next_++;
  if (!is_web_address(url)) {
    Response r;
    r.error = "not an http or https address";
    pending_[id] = std::move(done);
    done_.emplace_back(id, std::move(r));
    return id;
  }
  pending_[id] = std::move(done);
  lodge_web_fetch(static_cast<unsigned>(id), url.c_str(), static_cast<double>(max_bytes));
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
