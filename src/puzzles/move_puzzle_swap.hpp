#pragma once

// Exchanges and a ring: twelve pieces on four rows of three slots. A held piece exchanges with
// a neighbour in its row, the piece on slot 1 with any slot of the bottom two rows, and a
// button turns the ring 7 → 8 → 9 → 12 → 11 → 10 one place, moving six pieces at once.
//
// Solved when b1 … b6 stand on slots 12, 7, 9, 6, 4 and 5: the first three pieces go round
// into the ring, the next three turn along their row. Eight moves at the fewest.

#include <array>
#include <string>
#include <vector>

#include "puzzles/framed_puzzle.hpp"

namespace lodge {

class Move_Puzzle_Swap : public puzzles::FramedPuzzle {
 public:
  static constexpr const char* type_name = "Move_Puzzle_Swap";
  // The ring in rotation order, the last equal to the first.
  static constexpr std::array<int, 7> move_arr1 = {7, 8, 9, 12, 11, 10, 7};
  // The slots b1 … b6 must end on.
  static constexpr std::array<int, 6> target_slots = {12, 7, 9, 6, 4, 5};
  struct Shared : puzzles::FrameShared {
    int count1 = 1;  // the place reached in the ring during a rotation
  };

  Move_Puzzle_Swap();
  static const puzzles::PuzzleData& data();

  void describe(Fields& f) override;
  std::string check() const override;
  std::string author_figures() const override;
  void start() override;
  void update() override;

  void click_fun();
  void move_fun();
  void check_fun();

 private:
  Shared& shared() const;
  // The ring the buttons turn, or none when no button can (each such one named in `report`
  // when one is given).
  std::vector<int> turned_ring(std::string* report) const;
};

namespace puzzles {
struct SearchResult;
// Whether exchanges along the table, and turns of `ring` (none when empty), bring piece k to
// slot targets[k-1] for every k: the problem, or "". With `fewest`, the search runs (within the
// figure's budget) even where the structure decides, and its result is kept there.
std::string ring_swap_problem(const PuzzleData& data, const std::vector<int>& ring,
                              const std::vector<int>& targets, SearchResult* fewest = nullptr);
}  // namespace puzzles

}  // namespace lodge
