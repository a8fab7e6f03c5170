#pragma once

#include <filesystem>

#include "engine/text_file.hpp"
#include "platform/storage.hpp"

namespace lodge {

// Storage in a folder on disk. Writes go to a temporary file in the same folder, are flushed,
// then renamed over the old file, so a crash or a full disk mid-write keeps the old file whole.
//
// The folder holds the game's small files (a save is about a kilobyte): a file larger than
// kMaxFileBytes does not read. A temporary file that a killed process left behind is removed
// when the storage opens.
class FolderStorage : public Storage {
 public:
  static constexpr std::size_t kMaxFileBytes = file_caps::kSave;
  // `durable`: each write reaches the disk before it replaces the file (fsync). A folder that
  // is thrown away when the run ends (a test's, `lodge run`'s own) needs no such wait.
  explicit FolderStorage(std::filesystem::path folder, bool durable = true);
  bool exists(std::string_view name) const override;
  std::optional<std::vector<std::uint8_t>> read(std::string_view name) const override;
  bool write(std::string_view name, const std::vector<std::uint8_t>& bytes) override;
  bool remove(std::string_view name) override;
  bool rename(std::string_view from, std::string_view to) override;
  std::string describe() const override { return folder_.string(); }
  std::string obstacle(std::string_view name) const override;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  // Only plain names inside the folder: no separators, no "..".
  std::optional<std::filesystem::path> path_of(std::string_view name) const;
  std::filesystem::path folder_;
  bool durable_;
};

}  // namespace lodge
