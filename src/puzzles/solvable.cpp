#include "puzzles/solvable.hpp"

#include <algorithm>
#include <numeric>

#include "engine/node.hpp"
#include "engine/registry.hpp"
#include "game/content.hpp"

namespace lodge::puzzles {

void add_problem(std::string& report, const std::string& problem) {
  if (problem.empty()) return;
  if (!report.empty()) report += "; ";
  report += problem;
}

std::string missing_pieces(const Node& puzzle, int count) {
  std::string missing;
  int n = 0;
  for (int i = 1; i <= count; ++i) {
    std::string name = piece_name(i);
    if (puzzle.child(name)) continue;
    missing += (n++ ? ", " : "") + name;
  }
  if (n == 0) return {};
  return "the puzzle needs pieces b1 to b" + std::to_string(count) + " as children; " +
         (n == 1 ? "it lacks " : "they lack ") + missing;
}

std::string placed_twice(const Behaviour& puzzle) {
  const std::string& type = puzzle.type().name;
  const Node* first = nullptr;
  std::size_t count = 0;
  bool after_first = false;
  Node& root = const_cast<Node&>(puzzle.node()).root();
  root.visit([&](Node& n) {
    if (!n.behaviour_named(type)) return;
    if (!first) first = &n;
    if (&n == &puzzle.node()) after_first = first != &n;
    ++count;
  });
  if (!after_first) return {};
  return type + " is placed " + std::to_string(count) + " times in the scene (first at " +
         first->path() +
         "); the class is one puzzle, whose presses and held piece all its places would share";
}

bool pieces_in_place(const Behaviour& puzzle, int pieces, std::string& report) {
  add_problem(report, placed_twice(puzzle));
  const std::string missing = missing_pieces(puzzle.node(), pieces);
  add_problem(report, missing);
  return missing.empty();
}

std::string answer_problem(const std::vector<int>& goal, int pieces, int slots, bool distinct,
                           const char* what) {
  if (static_cast<int>(goal.size()) < pieces)
    return std::string(what) + " names " + std::to_string(goal.size()) + " slots for " +
           std::to_string(pieces) + " pieces";
  std::vector<bool> taken(static_cast<std::size_t>(std::max(slots, 0)) + 1, false);
  for (int i = 1; i <= pieces; ++i) {
    const int slot = goal[static_cast<std::size_t>(i - 1)];
    if (slot < 1 || slot > slots)
      return std::string(what) + " puts piece b" + std::to_string(i) + " on slot " +
             std::to_string(slot) + ", and there are only slots 1 to " + std::to_string(slots);
    if (distinct && taken[static_cast<std::size_t>(slot)])
      return std::string(what) + " puts two pieces on slot " + std::to_string(slot) +
             ", so it never holds";
    taken[static_cast<std::size_t>(slot)] = true;
  }
  return {};
}

bool read_entry(const std::string& text, std::vector<std::string>& out) {
  out.clear();
  if (text.empty()) return true;
  if (text.back() != ',') return false;
  auto pieces = content::split_commas(text);
  pieces.pop_back();  // after the last comma
  int n = 0;
  for (auto& p : pieces)
    if (!content::parse_number(p, n)) return false;
  out = std::move(pieces);
  return true;
}

std::vector<std::pair<int, int>> exchange_pairs(const PuzzleData& data, int pieces,
                                                bool neighbour_test) {
  std::vector<std::pair<int, int>> pairs;
  for (int a = 1; a <= pieces; ++a)
    for (int b = a + 1; b <= pieces; ++b) {
      auto lists = [&](int x, int y) {
        const auto& l = data.neighbours(x);
        return std::find(l.begin(), l.end(), y) != l.end();
      };
      if (!neighbour_test || !data.move_condition || lists(a, b) || lists(b, a))
        pairs.emplace_back(a, b);
    }
  return pairs;
}

int stranded_piece(int pieces, const std::vector<std::pair<int, int>>& pairs,
                   const std::vector<int>& start, const std::vector<int>& goal) {
  const std::vector<int> part = exchange_parts(pieces, pairs);
  for (int i = 1; i <= pieces; ++i)
    if (part[static_cast<std::size_t>(start[static_cast<std::size_t>(i - 1)])] !=
        part[static_cast<std::size_t>(goal[static_cast<std::size_t>(i - 1)])])
      return i;
  return 0;
}

std::vector<int> exchange_parts(int slots, const std::vector<std::pair<int, int>>& pairs) {
  std::vector<int> part(static_cast<std::size_t>(slots) + 1);
  std::iota(part.begin(), part.end(), 0);
  auto find = [&](int x) {
    while (part[static_cast<std::size_t>(x)] != x) x = part[static_cast<std::size_t>(x)];
    return x;
  };
  for (auto [a, b] : pairs) part[static_cast<std::size_t>(find(a))] = find(b);
  for (int k = 1; k <= slots; ++k) part[static_cast<std::size_t>(k)] = find(k);
  return part;
}

std::string exchange_problem(const PuzzleData& data, const std::vector<int>& start,
                             const std::vector<int>& goal, bool neighbour_test) {
  const int n = static_cast<int>(start.size());
  if (n < 1 || n > kMaxSlots) return "a puzzle of " + std::to_string(n) + " pieces is not playable";
  if (std::string why = answer_problem(goal, n, n, true); !why.empty()) return why;
  std::vector<int> goal_n(goal.begin(), goal.begin() + n);
  if (start == goal_n) return "the start arrangement already solves the puzzle";
  // Exchanges along a connected set of slots reach every arrangement of it (any permutation
  // is a product of exchanges of neighbours along a spanning tree), and no exchange moves a
  // piece between sets: the answer is in reach exactly when every piece's target lies in the
  // set of its start. No search is needed, whatever the size.
  if (int i = stranded_piece(n, exchange_pairs(data, n, neighbour_test), start, goal_n))
    return "the answer cannot be reached: piece b" + std::to_string(i) +
           " would have to go from slot " + std::to_string(start[static_cast<std::size_t>(i - 1)]) +
           " to slot " + std::to_string(goal_n[static_cast<std::size_t>(i - 1)]) +
           ", and no chain of exchanges joins the two";
  return {};
}

SearchResult fewest_exchanges(const PuzzleData& data, const std::vector<int>& start,
                              const std::vector<int>& goal, bool neighbour_test,
                              std::size_t budget) {
  const int n = static_cast<int>(start.size());
  if (n < 1 || n > kMaxSlots || static_cast<int>(goal.size()) < n) return {};
  const auto pairs = exchange_pairs(data, n, neighbour_test);
  auto expand = [&pairs](Packed s, auto&& out) {
    for (auto [a, b] : pairs) out(packed_swap(s, a, b));
  };
  return search_between(pack_pieces(start),
                        pack_pieces(std::vector<int>(goal.begin(), goal.begin() + n)), expand,
                        expand, budget);
}

std::string fewest_moves_text(const SearchResult& found) {
  switch (found.outcome) {
    case SearchResult::Outcome::reached:
      return "fewest moves: " + std::to_string(found.moves);
    case SearchResult::Outcome::too_large:
      return "fewest moves: more than " + std::to_string(found.more_than) + " (search stopped at " +
             std::to_string(found.states) + " arrangements)";
    case SearchResult::Outcome::unreachable:
      break;
  }
  return {};
}

std::optional<std::vector<int>> orbit_short_of_goal(const PermGroup& group, Packed start,
                                                    Packed goal) {
  if (!group.symmetric_on_orbits()) return std::nullopt;
  // The moves make every arrangement of each orbit and carry nothing between orbits: each
  // orbit must hold the same pieces at the start as in the goal.
  for (const auto& orbit : group.orbits()) {
    std::vector<unsigned> have, want;
    for (int s : orbit) {
      have.push_back(packed_at(start, s));
      want.push_back(packed_at(goal, s));
    }
    std::sort(have.begin(), have.end());
    std::sort(want.begin(), want.end());
    if (have != want) return orbit;
  }
  return std::vector<int>{};
}

Digest proof_inputs(std::string_view proof) {
  Digest d;
  d.add(proof);
  return d;
}

Digest& add_data(Digest& d, const PuzzleData& data) {
  d.add(data.total_objects).add(data.ans_arr).add(data.move_condition ? 1 : 0);
  d.add(static_cast<std::int64_t>(data.main_arr.size()));
  for (const auto& row : data.main_arr) d.add(row);
  return d;
}

std::string proof_key(const Behaviour& puzzle) {
  return puzzle.node().path() + " " + puzzle.type().name;
}

}  // namespace lodge::puzzles
