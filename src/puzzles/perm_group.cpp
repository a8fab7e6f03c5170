#include "puzzles/perm_group.hpp"

#include <algorithm>
#include <numeric>

namespace lodge::puzzles {

namespace {

// (a ∘ b)(k) = a(b(k)): b first.
Perm compose(const Perm& a, const Perm& b) {
  Perm r{};
  for (std::size_t k = 1; k < r.size(); ++k) r[k] = a[b[k]];
  return r;
}

Perm inverse(const Perm& p) {
  Perm r{};
  for (std::size_t k = 1; k < p.size(); ++k) r[p[k]] = static_cast<std::uint8_t>(k);
  return r;
}

bool is_identity(const Perm& p) {
  for (std::size_t k = 1; k < p.size(); ++k)
    if (p[k] != k) return false;
  return true;
}

}  // namespace

Perm identity_perm() {
  Perm p{};
  for (std::size_t k = 0; k < p.size(); ++k) p[k] = static_cast<std::uint8_t>(k);
  return p;
}

Perm cycle_perm(const std::vector<int>& cycle) {
  Perm p = identity_perm();
  for (std::size_t i = 0; i < cycle.size(); ++i)
    p[static_cast<std::size_t>(cycle[i])] =
        static_cast<std::uint8_t>(cycle[(i + 1) % cycle.size()]);
  return p;
}

PermGroup::PermGroup(int points, const std::vector<Perm>& generators) : n_(points) {
  for (const Perm& g : generators)
    if (!is_identity(g)) generators_.push_back(g);
  // The orders of the levels multiply to at most the group's order at every step, and the
  // group is at most the symmetric group on each orbit: once they meet, the chain is complete
  // and the remaining Schreier generators need no sifting.
  for (const auto& o : orbits())
    for (std::size_t k = 2; k <= o.size(); ++k) full_ *= k;
  for (const Perm& g : generators_) {
    if (complete()) break;
    extend(0, g);
  }
}

bool PermGroup::complete() const {
  return order() == full_;
}

void PermGroup::rebuild_orbit(Level& l) {
  l.in_orbit.fill(false);
  l.orbit = {l.base};
  l.in_orbit[static_cast<std::size_t>(l.base)] = true;
  l.transversal[static_cast<std::size_t>(l.base)] = identity_perm();
  for (std::size_t i = 0; i < l.orbit.size(); ++i) {
    const auto p = static_cast<std::size_t>(l.orbit[i]);
    for (const Perm& g : l.gens) {
      const auto q = static_cast<std::size_t>(g[p]);
      if (l.in_orbit[q]) continue;
      l.in_orbit[q] = true;
      l.transversal[q] = compose(g, l.transversal[p]);
      l.orbit.push_back(static_cast<int>(q));
    }
  }
}

Perm PermGroup::sift(Perm g, std::size_t from) const {
  for (std::size_t i = from; i < levels_.size(); ++i) {
    const Level& l = levels_[i];
    const auto p = static_cast<std::size_t>(g[static_cast<std::size_t>(l.base)]);
    if (!l.in_orbit[p]) return g;
    g = compose(inverse(l.transversal[p]), g);
  }
  return g;
}

// Adds g to level `level` and closes the chain below it under the Schreier generators.
void PermGroup::extend(std::size_t level, const Perm& g) {
  if (is_identity(sift(g, level))) return;
  if (level == levels_.size()) {
    Level l;
    for (int k = 1; k <= n_; ++k)
      if (g[static_cast<std::size_t>(k)] != k) {
        l.base = k;
        break;
      }
    levels_.push_back(l);
  }
  levels_[level].gens.push_back(g);
  rebuild_orbit(levels_[level]);
  // Every Schreier generator of this level must lie in the chain below it.
  for (std::size_t i = 0; i < levels_[level].orbit.size() && !complete(); ++i) {
    // Deeper levels may grow the chain, so nothing of it is held across the recursion.
    const auto p = static_cast<std::size_t>(levels_[level].orbit[i]);
    for (std::size_t j = 0; j < levels_[level].gens.size(); ++j) {
      const Perm& s = levels_[level].gens[j];
      const Perm& tp = levels_[level].transversal[p];
      const Perm& tq = levels_[level].transversal[s[p]];
      Perm schreier = compose(inverse(tq), compose(s, tp));
      Perm rest = sift(schreier, level + 1);
      if (!is_identity(rest)) extend(level + 1, rest);
    }
  }
}

std::uint64_t PermGroup::order() const {
  std::uint64_t o = 1;
  for (const Level& l : levels_) o *= l.orbit.size();
  return o;
}

std::vector<std::vector<int>> PermGroup::orbits() const {
  std::vector<int> part(static_cast<std::size_t>(n_) + 1);
  std::iota(part.begin(), part.end(), 0);
  auto find = [&](int x) {
    while (part[static_cast<std::size_t>(x)] != x) x = part[static_cast<std::size_t>(x)];
    return x;
  };
  for (const Perm& g : generators_)
    for (int k = 1; k <= n_; ++k)
      part[static_cast<std::size_t>(find(k))] = find(g[static_cast<std::size_t>(k)]);
  std::vector<std::vector<int>> out;
  std::vector<int> index(static_cast<std::size_t>(n_) + 1, -1);
  for (int k = 1; k <= n_; ++k) {
    const int r = find(k);
    if (index[static_cast<std::size_t>(r)] < 0) {
      index[static_cast<std::size_t>(r)] = static_cast<int>(out.size());
      out.emplace_back();
    }
    out[static_cast<std::size_t>(index[static_cast<std::size_t>(r)])].push_back(k);
  }
  return out;
}

bool PermGroup::symmetric_on_orbits() const {
  return complete();
}

}  // namespace lodge::puzzles
