#include "backends/headless/memory_storage.hpp"

namespace lodge {

bool MemoryStorage::plain(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool MemoryStorage::exists(std::string_view name) const {
  return plain(name) && files_.find(name) != files_.end();
}

std::optional<std::vector<std::uint8_t>> MemoryStorage::read(std::string_view name) const {
  if (!plain(name)) return std::nullopt;
  auto it = files_.find(name);
  if (it == files_.end() || it->second.size() > kMaxFileBytes) return std::nullopt;
  return it->second;
}

bool MemoryStorage::write(std::string_view name, const std::vector<std::uint8_t>& bytes) {
  if (!plain(name)) return false;
  // The copy is whole before it takes the old file's place, as a rename over it would be.
  std::vector<std::uint8_t> copy = bytes;
  files_[std::string(name)].swap(copy);
  return true;
}

bool MemoryStorage::remove(std::string_view name) {
  if (!plain(name)) return false;
  auto it = files_.find(name);
  if (it == files_.end()) return false;
  files_.erase(it);
  return true;
}

bool MemoryStorage::rename(std::string_view from, std::string_view to) {
  if (!plain(from) || !plain(to)) return false;
  auto it = files_.find(from);
  if (it == files_.end()) return false;
  if (from == to) return true;
  std::vector<std::uint8_t> bytes = std::move(it->second);
  files_.erase(it);
  files_[std::string(to)] = std::move(bytes);
  return true;
}

}  // namespace lodge
