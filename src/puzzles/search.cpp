#include "puzzles/search.hpp"

namespace lodge::puzzles {

Packed pack_pieces(const std::vector<int>& slots) {
  Packed s = 0;
  for (std::size_t i = 0; i < slots.size(); ++i)
    s = packed_with(s, slots[i], static_cast<unsigned>(i));
  return s;
}

PackedTable::PackedTable(std::size_t expected) {
  std::size_t cap = 16;
  while (cap < expected * 2) cap *= 2;
  keys_.assign(cap, kEmpty);
  depths_.assign(cap, 0);
}

std::size_t PackedTable::slot_of(Packed s) const {
  // Arrangements one exchange apart differ in two nibbles only: a full 64-bit mix (the
  // finaliser of MurmurHash3) spreads them over the whole table.
  Packed h = s;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return static_cast<std::size_t>(h) & (keys_.size() - 1);
}

bool PackedTable::insert(Packed s, std::uint16_t depth) {
  if (s == kEmpty) {
    if (has_empty_key_) return false;
    has_empty_key_ = true;
    empty_key_depth_ = depth;
    ++size_;
    return true;
  }
  if ((size_ + 1) * 2 > keys_.size()) grow();
  for (std::size_t i = slot_of(s);; i = (i + 1) & (keys_.size() - 1)) {
    if (keys_[i] == s) return false;
    if (keys_[i] == kEmpty) {
      keys_[i] = s;
      depths_[i] = depth;
      ++size_;
      return true;
    }
  }
}

int PackedTable::depth(Packed s) const {
  if (s == kEmpty) return has_empty_key_ ? empty_key_depth_ : -1;
  for (std::size_t i = slot_of(s);; i = (i + 1) & (keys_.size() - 1)) {
    if (keys_[i] == s) return depths_[i];
    if (keys_[i] == kEmpty) return -1;
  }
}

void PackedTable::grow() {
  std::vector<Packed> keys(keys_.size() * 2, kEmpty);
  std::vector<std::uint16_t> depths(keys.size(), 0);
  keys.swap(keys_);
  depths.swap(depths_);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == kEmpty) continue;
    std::size_t j = slot_of(keys[i]);
    while (keys_[j] != kEmpty) j = (j + 1) & (keys_.size() - 1);
    keys_[j] = keys[i];
    depths_[j] = depths[i];
  }
}

}  // namespace lodge::puzzles
