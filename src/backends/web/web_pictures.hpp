#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/asset_catalog.hpp"
#include "engine/assets.hpp"

namespace lodge {

// The pictures the browser holds for the game, each known by a number: the scene's files,
// fetched by address the first time they are asked for, and pictures made while the game runs
// (downloaded icons, screen captures), which live as long as their Picture is held.
class WebPictures {
 public:
  explicit WebPictures(const ManifestCatalog* manifest) : manifest_(manifest) {}
  void set_manifest(const ManifestCatalog* manifest) { manifest_ = manifest; }
  ~WebPictures();
  WebPictures(const WebPictures&) = delete;
  WebPictures& operator=(const WebPictures&) = delete;

  // The browser's number for a picture: a file of the scene (fetched now if it was not yet),
  // or a made one. -1 for a picture with neither.
  int image(const Picture& picture);
  // Starts fetching a scene file if it is not under way yet.
  int request_file(const std::string& file);
  bool ready(int id) const;
  bool failed(int id) const;
  bool opaque(int id) const;
  // The size of a file as packaged (0 when the list does not know it).
  std::uint64_t bytes_of(const std::string& file) const;
  // Picture files of the package not asked for yet, up to `count` of them, fetched ahead of
  // need; false once every one has been asked for.
  bool request_more(std::size_t count);

  // A picture of PNG or JPEG bytes the browser decodes; `width` x `height` from its header.
  std::shared_ptr<const Picture> add_encoded(std::span<const std::uint8_t> bytes, int width,
                                             int height, Vec2 pivot, float pixels_per_unit);
  // A copy of part of the canvas as drawn now, `out_w` x `out_h` pixels.
  std::shared_ptr<const Picture> add_capture(int x, int y, int w, int h, int out_w, int out_h);
  // The browser's number of a made picture; -1 when it is not one.
  int made_image(const Picture* picture) const;

 private:
  struct Made {
    std::map<const Picture*, int> ids;
  };
  std::shared_ptr<const Picture> adopt(std::unique_ptr<Picture> picture, int id);

  const ManifestCatalog* manifest_;
  std::map<std::string, int> files_;
  std::vector<std::string> ahead_;  // the package's pictures, in the order they are fetched
  std::size_t ahead_at_ = 0;
  bool ahead_listed_ = false;
  std::shared_ptr<Made> made_ = std::make_shared<Made>();
  int next_ = 1;
};

}  // namespace lodge
