#include "puzzles/count_equal_swap.hpp"

#include "engine/world.hpp"
#include "items/property.hpp"
#include "puzzles/solvable.hpp"

namespace lodge {

using puzzles::PuzzleData;
using puzzles::PuzzleFrame;

Count_Equal_Swap::Count_Equal_Swap() : FramedPuzzle(data(), puzzles::shared_in<Shared>, {}) {}

const PuzzleData& Count_Equal_Swap::data() {
  // Slots row by row; the lists past slot 9 are never looked up with nine pieces.
  static const PuzzleData d{.total_objects = 9,
                            .main_arr = {{},
                                         {2, 4},
                                         {3, 5, 1},
                                         {2, 6},
                                         {1, 7, 5},
                                         {2, 4, 6, 8},
                                         {3, 5, 9},
                                         {4, 8},
                                         {7, 5, 9},
                                         {8, 6},
                                         {2, 6, 7},
                                         {4, 12},
                                         {8, 5, 11},
                                         {4, 5, 6},
                                         {4, 5, 6},
                                         {4, 5, 6}}};
  return d;
}

bool Count_Equal_Swap::sums_hold(const std::array<int, 10>& g) {
  return g[1] + g[2] + g[3] == 15 && g[4] + g[5] + g[6] == 15 && g[7] + g[8] + g[9] == 15 &&
         g[1] + g[4] + g[7] == 15 && g[2] + g[5] + g[8] == 15 && g[3] + g[6] + g[9] == 15;
}

std::vector<std::array<int, 10>> Count_Equal_Swap::answers() {
  // Two rows of three distinct numbers adding up to 15 leave the third row adding up to 15 as
  // well (1 + … + 9 is 45); only the columns are left to test.
  std::vector<std::array<int, 10>> out;
  std::array<int, 10> g{};
  std::array<bool, 10> used{};
  auto place = [&](auto&& self, int slot) -> void {
    if (slot == 10) {
      if (sums_hold(g)) out.push_back(g);
      return;
    }
    for (int v = 1; v <= 9; ++v) {
      if (used[static_cast<std::size_t>(v)]) continue;
      g[static_cast<std::size_t>(slot)] = v;
      if (slot % 3 == 0 &&
          g[static_cast<std::size_t>(slot - 2)] + g[static_cast<std::size_t>(slot - 1)] + v != 15)
        continue;
      used[static_cast<std::size_t>(v)] = true;
      self(self, slot + 1);
      used[static_cast<std::size_t>(v)] = false;
    }
  };
  place(place, 1);
  return out;
}

void Count_Equal_Swap::describe(Fields& f) {
  describe_frame_of<Count_Equal_Swap>(f);
}

std::string Count_Equal_Swap::check() const {
  std::string report;
  if (!puzzles::pieces_in_place(*this, data().total_objects, report)) return report;
  // The start step numbers piece i with i and stands it on slot i; the answers are every
  // grid whose sums hold. Exchanges reach every arrangement within each connected part of the
  // table, so an answer is in reach exactly when each number's slot in it lies in the part of
  // its start slot: no search.
  const PuzzleData& d = data();
  Digest inputs = puzzles::proof_inputs("number square 2");
  puzzles::add_data(inputs, d);
  puzzles::add_problem(
      report, puzzles::recorded_proof(*this, inputs, [&] {
        const int n = d.total_objects;
        const auto part = puzzles::exchange_parts(n, puzzles::exchange_pairs(d, n, true));
        bool reachable = false, at_start = false;
        for (const auto& grid : answers()) {
          bool fits = true, home = true;
          for (int k = 1; k <= n; ++k) {
            const int number = grid[static_cast<std::size_t>(k)];
            fits =
                fits && part[static_cast<std::size_t>(k)] == part[static_cast<std::size_t>(number)];
            home = home && number == k;
          }
          reachable = reachable || fits;
          at_start = at_start || home;
        }
        if (at_start) return std::string("the start arrangement already solves the puzzle");
        if (!reachable)
          return std::string("no exchanges lead from the start to rows and columns of 15");
        return std::string();
      }));
  return report;
}

void Count_Equal_Swap::start() {
  if (!frame_.global() || !frame_.prepare_pieces()) return;
  for (int i = 1; i <= data().total_objects; ++i)
    if (Property* rec = frame_.record(i)) rec->pro = i;
}

void Count_Equal_Swap::update() {
  if (new_press_on_puzzle()) click_fun();
}

void Count_Equal_Swap::click_fun() {
  if (Node* t = frame_.shared().current_target.get()) frame_.click_fun(*t);
}

void Count_Equal_Swap::check_fun() {
  const bool skip = frame_.take_skip();
  bool solved = false;
  if (!skip) {
    frame_.book_exchange();
    const int n = data().total_objects;
    std::array<int, 10> grid{};
    std::vector<Property*> recs;
    for (int i = 1; i <= n; ++i) {
      Property* r = frame_.record(i);
      if (!r) return;
      recs.push_back(r);
      if (r->val >= 1 && r->val <= 9) grid[static_cast<std::size_t>(r->val)] = r->pro;
    }
    cnt_arr = grid;
    for (int j = 1; j <= n; ++j)
      world().log().info(std::to_string(j) + "......" +
                         std::to_string(recs[static_cast<std::size_t>(j - 1)]->val) +
                         "....cnt..arr...." + std::to_string(cnt_arr[static_cast<std::size_t>(j)]));
    solved = sums_hold(cnt_arr);
    if (solved) frame_.show_in_room();
  }
  frame_.verdict(skip || solved);
}

}  // namespace lodge
