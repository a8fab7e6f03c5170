#pragma once

// A number square: nine pieces numbered 1 to 9 on a 3 × 3 grid, exchanged between neighbouring
// slots until every row and every column adds up to 15 (the diagonals do not count). The
// presses are the puzzle frame's with nothing changed; the numbers and the check are its own.

#include <array>
#include <string>
#include <vector>

#include "puzzles/framed_puzzle.hpp"

namespace lodge {

class Count_Equal_Swap : public puzzles::FramedPuzzle {
 public:
  static constexpr const char* type_name = "Count_Equal_Swap";
  struct Shared : puzzles::FrameShared {};

  Count_Equal_Swap();
  static const puzzles::PuzzleData& data();
  // Entry k is the number of the piece on slot k (rebuilt by each check); entry 0 is unused.
  std::array<int, 10> cnt_arr{};

  // Every row and column of the grid (numbers of slots 1 to 9 in cnt_arr) adds up to 15.
  static bool sums_hold(const std::array<int, 10>& grid);
  // Every grid of 1 to 9 whose sums hold.
  static std::vector<std::array<int, 10>> answers();

  void describe(Fields& f) override;
  std::string check() const override;
  void start() override;
  void update() override;

  void click_fun();
  void check_fun();
};

}  // namespace lodge
