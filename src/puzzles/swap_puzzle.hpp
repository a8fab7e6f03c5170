#pragma once

// The swap puzzles: a picture cut into pieces that the player puts in order by exchanging two
// neighbouring pieces at a time. Which places are neighbours is a fixed table per puzzle, so
// one mechanism serves a grid, a ring around a centre and a row.
//
// `Swap_Puzzle1` … `Swap_Puzzle4` are four puzzles with the same rules and their own fixed data
// (pieces, answer, neighbours, clue, removal); each starts over at every opening of its view.
// `Swap_Puzzle_No_crop` shows one whole picture through a mask on each of its twelve pieces,
// starts scrambled, and keeps the player's arrangement for the rest of the run.

#include <array>
#include <string>

#include "puzzles/framed_puzzle.hpp"

namespace lodge {

inline constexpr std::array<const char*, 4> kSwapPuzzleNames = {"Swap_Puzzle1", "Swap_Puzzle2",
                                                                "Swap_Puzzle3", "Swap_Puzzle4"};

template <int K>
class Swap_Puzzle : public puzzles::FramedPuzzle {
 public:
  static_assert(K >= 1 && K <= 4);
  static constexpr const char* type_name = kSwapPuzzleNames[K - 1];
  struct Shared : puzzles::FrameShared {};

  Swap_Puzzle();
  static const puzzles::PuzzleData& data();

  void describe(Fields& f) override;
  std::string check() const override;
  std::string author_figures() const override;
  void start() override;
  void update() override;

  void click_fun();
  void check_fun();
};

using Swap_Puzzle1 = Swap_Puzzle<1>;
using Swap_Puzzle2 = Swap_Puzzle<2>;
using Swap_Puzzle3 = Swap_Puzzle<3>;
using Swap_Puzzle4 = Swap_Puzzle<4>;
extern template class Swap_Puzzle<1>;
extern template class Swap_Puzzle<2>;
extern template class Swap_Puzzle<3>;
extern template class Swap_Puzzle<4>;

class Swap_Puzzle_No_crop : public puzzles::FramedPuzzle {
 public:
  static constexpr const char* type_name = "Swap_Puzzle_No_crop";
  struct Shared : puzzles::FrameShared {};
  // The start slot of piece i is change_arr[i-1].
  static constexpr std::array<int, 12> change_arr = {11, 5, 9, 7, 10, 1, 2, 12, 4, 8, 6, 3};

  Swap_Puzzle_No_crop();
  static const puzzles::PuzzleData& data();

  const Picture* swap_image = nullptr;

  void describe(Fields& f) override;
  std::string check() const override;
  std::string author_figures() const override;
  void start() override;
  void on_disable() override;
  void update() override;

  void pos_fun();
  void click_fun();
  void check_fun();
};

}  // namespace lodge
