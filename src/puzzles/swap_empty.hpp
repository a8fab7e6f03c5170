#pragma once

// Movable pieces and free cells: the player picks a movable piece, which stays held and
// pulsing, and each press on a free cell next to its slot makes the two change places.
// `swap_empty1` … `swap_empty3` share the rules and the data; each class is its own puzzle.
//
// Four pieces: b1 and b2 movable, b3 and b4 free cells, every slot next to the other three. The
// answer is b1 and b2 changed round (2, 1, 4, 3). Free cells look alike, so a free cell counts
// on any slot the answer gives a free cell: a board that looks finished is finished.

#include <array>
#include <string>
#include <vector>

#include "puzzles/framed_puzzle.hpp"

namespace lodge {

inline constexpr std::array<const char*, 3> kSwapEmptyNames = {"swap_empty1", "swap_empty2",
                                                               "swap_empty3"};

// The rules of the three classes, built once: a class differs from the others only by its name
// and its own shared state (presses, the held piece).
class SwapEmptyRules : public puzzles::FramedPuzzle {
 public:
  static const puzzles::PuzzleData& data();

  Sequence swap_Sequence;

  void describe(Fields& f) override;
  std::string check() const override;
  std::string author_figures() const override;
  void start() override;
  void on_disable() override;
  void update() override;

  void click_fun();
  void check_fun();
  void move_enab_fun() { frame_.shared().move = true; }

 protected:
  explicit SwapEmptyRules(puzzles::PuzzleFrame::SharedOf shared_of);

 private:
  // What each piece is at the start (movable, a free cell or fixed), from the pieces in place.
  std::vector<int> piece_kinds() const;
};

template <int K>
class swap_empty : public SwapEmptyRules {
 public:
  static_assert(K >= 1 && K <= 3);
  static constexpr const char* type_name = kSwapEmptyNames[K - 1];
  struct Shared : puzzles::FrameShared {};

  swap_empty() : SwapEmptyRules(puzzles::shared_in<Shared>) {}
};

using swap_empty1 = swap_empty<1>;
using swap_empty2 = swap_empty<2>;
using swap_empty3 = swap_empty<3>;

namespace puzzles {
struct SearchResult;
// Whether moves of the movable pieces (`kinds[i-1]` 1) into free cells (0) lead from the start
// to the answer, free cells counting by kind: the problem, or "". With `fewest`, the search
// runs within the figure's budget and its result is kept there.
std::string free_cell_problem(const PuzzleData& data, const std::vector<int>& kinds,
                              SearchResult* fewest = nullptr);
// Pieces on their answer slots, free cells counting on any slot the answer gives a free cell.
int free_cell_count(const PuzzleData& data, const std::vector<int>& kinds,
                    const std::vector<int>& slots);
}  // namespace puzzles

}  // namespace lodge
