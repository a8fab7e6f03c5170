#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets.hpp"

namespace lodge {

// An address of a file of the game's own site, relative to the game's folder as it is served
// ("ad_controller.json", "lists/games.json"): plain path characters only, no scheme, no way
// up or out of the folder.
inline bool is_own_address(std::string_view url) {
  if (url.empty() || url.front() == '/' || url.back() == '/' || url.size() > 200) return false;
  for (char c : url)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == '-' || c == '/'))
      return false;
  std::string_view rest = url;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  return true;
}

// Downloads of small files (JSON lists, icons). Requests run away from the frame; their
// results come back on the frame thread, between frames, so a callback may touch the scene.
class Http {
 public:
  using Request = std::uint64_t;
  struct Response {
    int status = 0;     // the HTTP status; 0 when no answer came
    std::string error;  // why no answer came (refused, timed out, ...); empty otherwise
    std::vector<std::uint8_t> body;
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
    std::string_view text() const {
      return {reinterpret_cast<const char*>(body.data()), body.size()};
    }
  };
  using Done = std::function<void(const Response&)>;

  virtual ~Http() = default;
  // Starts a GET of an http or https address, or of a file of the game's own site (see
  // `is_own_address`; the web build fetches it beside the game's files, other hosts have no
  // such site and fail it as a network error). `done` runs exactly once, unless cancelled. An
  // answer longer than `max_bytes` is cut off and fails.
  virtual Request get(const std::string& url, Done done, std::size_t max_bytes) = 0;
  Request get(const std::string& url, Done done) { return get(url, std::move(done), kAnyBytes); }
  static constexpr std::size_t kAnyBytes = 16u << 20;
  // The request's callback will not run; a download under way is dropped when it ends.
  virtual void cancel(Request request) = 0;
  // Runs the callbacks of the requests that have finished; the frame loop calls it between
  // frames. Returns how many ran.
  virtual std::size_t deliver() = 0;
  // A picture made from downloaded PNG or JPEG bytes, drawable like any scene picture for as
  // long as someone holds it; null when the bytes are not such a picture, or when it is wider
  // or higher than `max_side` pixels (known from its header, before any decoding).
  virtual std::shared_ptr<const Picture> decode_picture(std::span<const std::uint8_t> bytes,
                                                        Vec2 pivot, float pixels_per_unit,
                                                        int max_side) = 0;
  // The width and height in pixels that PNG or JPEG bytes declare, read from the header alone;
  // nothing when they are neither.
  virtual std::optional<std::pair<int, int>> picture_size(
      std::span<const std::uint8_t> bytes) const = 0;
  std::shared_ptr<const Picture> decode_picture(std::span<const std::uint8_t> bytes, Vec2 pivot,
                                                float pixels_per_unit) {
    return decode_picture(bytes, pivot, pixels_per_unit, 8192);
  }
};

}  // namespace lodge
