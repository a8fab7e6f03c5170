#pragma once

#include <map>
#include <string>

#include "platform/storage.hpp"

namespace lodge {

// A data folder kept in memory, for a run whose files nobody keeps (`lodge run` without a
// folder of its own): no disk, no temporary files, nothing left behind. It holds to the
// folder's rules: plain names only, a write replaces the file whole or not at all, and a file
// larger than a folder would read (kMaxFileBytes) is refused, so the game meets the same
// answers as on disk.
class MemoryStorage : public Storage {
 public:
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
  bool exists(std::string_view name) const override;
  std::optional<std::vector<std::uint8_t>> read(std::string_view name) const override;
  bool write(std::string_view name, const std::vector<std::uint8_t>& bytes) override;
  bool remove(std::string_view name) override;
  bool rename(std::string_view from, std::string_view to) override;
  std::string describe() const override { return "(a folder in memory)"; }

 private:
  static bool plain(std::string_view name);
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files_;
};

}  // namespace lodge
