#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/text_file.hpp"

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
//
// Or from a record of their sizes kept beside the scene (`lodge check --write-proofs` and
// `cmake --install` write it): one look at a file's status costs a third of opening and
// reading it, and a scene names hundreds. An entry is trusted only while its file's status is
// exactly the one taken as its header was read (size, inode and change time, which any write
// or rename moves on and no program sets back); a file that differs, or one the record lacks,
// is measured from its header as before. In order of name:
//   lodge picture sizes 1
//   WIDTH HEIGHT BYTES INODE CHANGED_NS FILE
class FolderCatalog : public AssetCatalog {
 public:
  static constexpr const char* kSizeRecord = "picture_sizes.txt";

  explicit FolderCatalog(std::filesystem::path dir) : dir_(std::move(dir)) {}
  ~FolderCatalog() override;
  // The trusted entries point into the record's text, and the folder is held open.
  FolderCatalog(const FolderCatalog&) = delete;
  FolderCatalog& operator=(const FolderCatalog&) = delete;
  bool exists(const std::string& file) const override;
  std::optional<std::pair<int, int>> picture_size(const std::string& file) const override;

  // Trusts the entries of a size record's text; a text that is not wholly such a record is
  // no record at all.
  void trust_sizes(std::string record);
  // From now on keeps what each header read finds, for `size_record`.
  void keep_sizes();
  // The record of the pictures measured since `keep_sizes`, leaving out any whose file
  // changed in the last moment before it was read: a change in the same tick of the file
  // system's clock would leave its status as it was.
  std::string size_record() const;

 private:
  struct Measured {
    FileSignature signature;
    int width = 0, height = 0;
  };
  struct Entry {
    std::string_view file;  // in `record_`
    Measured size;
  };
  const char* full_name(const std::string& file) const;
  std::filesystem::path dir_;
  mutable std::string name_;  // the last full name made
  std::string record_;
  std::vector<Entry> trusted_;  // in order of name
  int dir_fd_ = -1;             // the folder, open while there are entries to look at
  bool keeping_ = false;
  std::int64_t kept_from_ns_ = 0;
  mutable std::map<std::string, Measured> measured_;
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
  const std::map<std::string, File>& files() const { return files_; }

 private:
  std::map<std::string, File> files_;
};

}  // namespace lodge
