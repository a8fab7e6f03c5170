#pragma once

// Permutation groups on up to 16 points, for the proofs of ring puzzles whose arrangements are
// too many to search: the order of the group the rings generate (Schreier–Sims) tells whether
// they reach every arrangement of the slots they move.

#include <array>
#include <cstdint>
#include <vector>

namespace lodge::puzzles {

// A permutation of points 1 to n: p[k] is where point k goes. Entry 0 is unused.
using Perm = std::array<std::uint8_t, 17>;

Perm identity_perm();
// The permutation that sends each point of the cycle to the next, the last to the first.
Perm cycle_perm(const std::vector<int>& cycle);

class PermGroup {
 public:
  PermGroup(int points, const std::vector<Perm>& generators);
  // The number of elements (at most 16!, which fits).
  std::uint64_t order() const;
  // The orbits of the points 1 to n, each in ascending order.
  std::vector<std::vector<int>> orbits() const;
  // Every arrangement of each orbit: the group is the full symmetric group on each.
  bool symmetric_on_orbits() const;

 private:
  struct Level {
    int base = 0;
    std::vector<Perm> gens;
    std::array<bool, 17> in_orbit{};
    std::array<Perm, 17> transversal{};  // maps the base to each orbit point
    std::vector<int> orbit;
  };
  void extend(std::size_t level, const Perm& g);
  void rebuild_orbit(Level& l);
  // What is left of g after dividing out the levels from `from` on; identity when g is in.
  Perm sift(Perm g, std::size_t from) const;
  // The chain already makes the symmetric group on every orbit, the largest it can be.
  bool complete() const;
  int n_;
  std::uint64_t full_ = 1;  // the order of the symmetric group on each orbit, multiplied
  std::vector<Perm> generators_;
  std::vector<Level> levels_;
};

}  // namespace lodge::puzzles
