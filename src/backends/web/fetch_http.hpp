#pragma once

#include <cstdint>
#include <deque>
#include <map>

#include "backends/web/web_pictures.hpp"
#include "platform/http.hpp"

namespace lodge {

// Downloads through the browser's fetch, without the player's cookies. The answer arrives in
// the browser's own time and waits until the frame loop delivers it, between frames.
class FetchHttp : public Http {
 public:
  explicit FetchHttp(WebPictures& pictures) : pictures_(&pictures) {}

  Request get(const std::string& url, Done done, std::size_t max_bytes) override;
  using Http::get;
  void cancel(Request request) override { pending_.erase(request); }
  std::size_t deliver() override;
  std::shared_ptr<const Picture> decode_picture(std::span<const std::uint8_t> bytes, Vec2 pivot,
                                                float pixels_per_unit, int max_side) override;
  using Http::decode_picture;
  std::optional<std::pair<int, int>> picture_size(
      std::span<const std::uint8_t> bytes) const override;

  // The browser's answer to request `id` (called from the page's side).
  void finished(unsigned id, Response response);

 private:
  WebPictures* pictures_;
  std::map<Request, Done> pending_;
  std::deque<std::pair<Request, Response>> done_;
  Request next_ = 1;
};

}  // namespace lodge
