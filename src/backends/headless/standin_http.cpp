#include "backends/headless/standin_http.hpp"

#include <algorithm>
#include <cstring>

#include "platform/url_opener.hpp"

namespace lodge {

Http::Request StandInHttp::get(const std::string& url, Done done, std::size_t max_bytes) {
  Request id = next_++;
  requested_.push_back(url);
  pending_.push_back({id, url, max_bytes, std::move(done)});
  return id;
}

void StandInHttp::cancel(Request request) {
  std::erase_if(pending_, [&](const Pending& p) { return p.id == request; });
}

std::size_t StandInHttp::deliver() {
  std::vector<Pending> now;
  now.swap(pending_);
  for (Pending& p : now) {
    Response r;
    auto it = answers_.find(p.url);
    if (!is_web_address(p.url) && !is_own_address(p.url)) {
      r.error = "not an http or https address";
    } else if (it == answers_.end() || it->second.network_error) {
      r.error = "no answer: nothing is served at " + p.url + " here";
    } else if (it->second.body.size() > p.max_bytes) {
      r.error = "answer larger than " + std::to_string(p.max_bytes) + " bytes";
    } else {
      r.status = it->second.status;
      r.body.assign(it->second.body.begin(), it->second.body.end());
    }
    p.done(r);
  }
  return now.size();
}

std::optional<std::pair<int, int>> StandInHttp::picture_size(
    std::span<const std::uint8_t> bytes) const {
  // PNG: the signature, then the IHDR chunk's width and height, big-endian.
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kPng, 8) != 0) return std::nullopt;
  auto be32 = [&](std::size_t at) {
    return static_cast<int>((std::uint32_t(bytes[at]) << 24) |
                            (std::uint32_t(bytes[at + 1]) << 16) |
                            (std::uint32_t(bytes[at + 2]) << 8) | std::uint32_t(bytes[at + 3]));
  };
  int w = be32(16), h = be32(20);
  if (w <= 0 || h <= 0) return std::nullopt;
  return std::pair{w, h};
}

std::shared_ptr<const Picture> StandInHttp::decode_picture(std::span<const std::uint8_t> bytes,
                                                           Vec2 pivot, float pixels_per_unit,
                                                           int max_side) {
  auto size = picture_size(bytes);
  if (!size || size->first > max_side || size->second > max_side) return nullptr;
  auto p = std::make_shared<Picture>();
  p->name = "download";
  p->width = size->first;
  p->height = size->second;
  p->pivot = pivot;
  p->pixels_per_unit = pixels_per_unit;
  return p;
}

}  // namespace lodge
