#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace lodge {

// What the scene loader needs to know of a scene's asset files before any is read: whether a
// file is there, and a picture's size in pixels. Names are relative to the scene's folder.
class AssetCatalog {
 public:
  virtual ~AssetCatalog() = default;
  virtual bool exists(const std::string& file) const = 0;
  // A PNG picture's width and height; nothing when the file is none.
  virtual std::optional<std::pair<int, int>> picture_size(const std::string& file) const = 0;
};

// The files of a folder on disk, pictures measured from their PNG headers.
class FolderCatalog : public AssetCatalog {
 public:
  explicit FolderCatalog(std::filesystem::path dir) : dir_(std::move(dir)) {}
  bool exists(const std::string& file) const override;
  std::optional<std::pair<int, int>> picture_size(const std::string& file) const override;

 private:
  std::string full_name(const std::string& file) const;
  std::filesystem::path dir_;
};

// A list made when the game was packaged, for a game whose files are fetched by address: the
// page then loads the scene without holding a single picture.
//   {"files": {"art/rooms/bg1.png": {"bytes": 52311, "width": 1280, "height": 720,
//                                    "opaque": true},
//              "sounds/click.wav": {"bytes": 2104, "url": "sounds/click.ogg"}}}
// `url` is where the file is served when not under its own name (sounds as Ogg on the web);
// `opaque` says a picture has no transparent pixel (known when it was packed).
class ManifestCatalog : public AssetCatalog {
 public:
  struct File {
    std::uint64_t bytes = 0;
    int width = 0, height = 0;  // pictures only
    std::string url;            // relative to the game's folder
    bool opaque = false;
  };
  // Nothing, with `error` set, when the text is not such a list.
  static std::optional<ManifestCatalog> parse(std::string_view text, std::string* error = nullptr);

  bool exists(const std::string& file) const override { return files_.count(file) > 0; }
  std::optional<std::pair<int, int>> picture_size(const std::string& file) const override;
  const File* find(const std::string& file) const;
  const std::unordered_map<std::string, File>& files() const { return files_; }

 private:
  std::unordered_map<std::string, File> files_;
};

}  // namespace lodge
