#pragma once

// The search that proves a puzzle can be won: breadth first over arrangements packed into one
// 64-bit number, from the start arrangement to an answer. Scene checks run it for every puzzle
// when a scene loads, so it must take milliseconds: states are plain integers in a flat
// open-addressing table, and a search towards one known answer runs from both ends at once
// (two balls of radius d/2 are far smaller than one of radius d).
//
// An arrangement packs 4 bits per slot, slot k (1 to 16) in bits 4(k-1) to 4k-1. What the bits
// mean is the puzzle's: usually the piece on the slot, less one.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lodge::puzzles {

using Packed = std::uint64_t;

inline constexpr int kMaxSlots = 16;

inline unsigned packed_at(Packed s, int slot) {
  return static_cast<unsigned>(s >> (4 * (slot - 1))) & 0xFu;
}
inline Packed packed_with(Packed s, int slot, unsigned v) {
  const int shift = 4 * (slot - 1);
  return (s & ~(Packed{0xF} << shift)) | (Packed{v & 0xFu} << shift);
}
inline Packed packed_swap(Packed s, int a, int b) {
  const unsigned va = packed_at(s, a), vb = packed_at(s, b);
  return packed_with(packed_with(s, a, vb), b, va);
}

// The arrangement with piece i (1-based) on slot slots[i-1]: each slot holds its piece less one.
Packed pack_pieces(const std::vector<int>& slots);

// Depths are kept in 16 bits; no puzzle is that many moves deep.
inline std::uint16_t depth_of(int d) {
  return static_cast<std::uint16_t>(d < 0xFFFF ? d : 0xFFFF);
}

struct SearchResult {
  enum class Outcome {
    reached,      // `moves` is the fewest moves from the start to an answer
    unreachable,  // every arrangement the start leads to was seen, and none is an answer
    too_large,    // the budget of arrangements ran out first: nothing is proved
  };
  Outcome outcome = Outcome::unreachable;
  int moves = -1;
  std::size_t states = 0;  // arrangements seen
  // too_large: every answer, if there is one, is more than this many moves away.
  int more_than = -1;
};

// A set of arrangements with the number of moves each was reached in.
class PackedTable {
 public:
  explicit PackedTable(std::size_t expected = 1024);
  // False when the arrangement was there already.
  bool insert(Packed s, std::uint16_t depth);
  // The depth the arrangement was reached at, or -1.
  int depth(Packed s) const;
  std::size_t size() const { return size_; }

 private:
  std::size_t slot_of(Packed s) const;
  void grow();
  // The empty mark is an arrangement no 16-slot puzzle can have: every slot holding 15.
  static constexpr Packed kEmpty = ~Packed{0};
  std::vector<Packed> keys_;
  std::vector<std::uint16_t> depths_;
  std::size_t size_ = 0;
  bool has_empty_key_ = false;
  std::uint16_t empty_key_depth_ = 0;
};

// Breadth first from `start` until `is_goal` holds. `expand(s, out)` calls out(next) for every
// arrangement one move from s.
template <class Expand, class Goal>
SearchResult search_forward(Packed start, Expand&& expand, Goal&& is_goal, std::size_t max_states) {
  if (is_goal(start)) return {SearchResult::Outcome::reached, 0, 1};
  PackedTable seen;
  seen.insert(start, 0);
  std::vector<Packed> layer{start}, next;
  for (int depth = 1; !layer.empty(); ++depth) {
    next.clear();
    bool found = false;
    for (Packed s : layer) {
      expand(s, [&](Packed t) {
        if (found || !seen.insert(t, depth_of(depth))) return;
        if (is_goal(t)) found = true;
        next.push_back(t);
      });
      if (found) return {SearchResult::Outcome::reached, depth, seen.size()};
      if (seen.size() > max_states)
        return {SearchResult::Outcome::too_large, -1, seen.size(), depth - 1};
    }
    layer.swap(next);
  }
  return {SearchResult::Outcome::unreachable, -1, seen.size()};
}

// From `start` towards the arrangements `goals` (the answers), from both ends. `expand` gives
// the moves forwards, `expand_back` the arrangements one move before (the same for moves that
// undo themselves, such as exchanges).
template <class Expand, class ExpandBack>
SearchResult search_between(Packed start, const std::vector<Packed>& goals, Expand&& expand,
                            ExpandBack&& expand_back, std::size_t max_states) {
  PackedTable from_start, from_goal(goals.size());
  from_start.insert(start, 0);
  std::vector<Packed> front{start}, back, next;
  for (Packed g : goals) {
    if (g == start) return {SearchResult::Outcome::reached, 0, 1};
    if (from_goal.insert(g, 0)) back.push_back(g);
  }
  int depth_front = 0, depth_back = 0;
  auto total = [&] { return from_start.size() + from_goal.size(); };
  while (!front.empty() && !back.empty()) {
    // Grow the smaller ball by one layer; every meeting in that layer is a path, and the
    // shortest of them is the shortest of all, since the two balls did not meet before.
    const bool forwards = front.size() <= back.size();
    std::vector<Packed>& layer = forwards ? front : back;
    PackedTable& own = forwards ? from_start : from_goal;
    const PackedTable& other = forwards ? from_goal : from_start;
    const int depth = (forwards ? depth_front : depth_back) + 1;
    int best = -1;
    next.clear();
    auto visit = [&](Packed t) {
      if (int d = other.depth(t); d >= 0 && (best < 0 || depth + d < best)) best = depth + d;
      if (own.insert(t, depth_of(depth))) next.push_back(t);
    };
    for (Packed s : layer) {
      if (forwards)
        expand(s, visit);
      else
        expand_back(s, visit);
      // The balls have not met: no path is as short as their two radii together.
      if (best < 0 && total() > max_states)
        return {SearchResult::Outcome::too_large, -1, total(), depth_front + depth_back};
    }
    if (best >= 0) return {SearchResult::Outcome::reached, best, total()};
    layer.swap(next);
    (forwards ? depth_front : depth_back) = depth;
  }
  return {SearchResult::Outcome::unreachable, -1, total()};
}

template <class Expand, class ExpandBack>
SearchResult search_between(Packed start, Packed goal, Expand&& expand, ExpandBack&& expand_back,
                            std::size_t max_states) {
  return search_between(start, std::vector<Packed>{goal}, expand, expand_back, max_states);
}

}  // namespace lodge::puzzles
