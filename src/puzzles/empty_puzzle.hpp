#pragma once

// The empty-slot puzzle: one piece stands for the gap, and pressing a piece whose slot
// neighbours the gap's makes the two change places. `empty1` … `empty3` share the rules and the
// data; each class is its own puzzle, with its own gap, moving piece and presses.
//
// Three pieces, the gap being b1 on slot 1; every slot neighbours the other two. The answer is
// the gap back home with b2 and b3 changed round (1, 3, 2): three moves, the fewest.

#include <array>
#include <string>

#include "puzzles/framed_puzzle.hpp"

namespace lodge {

inline constexpr std::array<const char*, 3> kEmptyPuzzleNames = {"empty1", "empty2", "empty3"};

// The rules of the three classes, built once: a class differs from the others only by its name
// and its own shared state (presses, the moving piece).
class EmptyPuzzleRules : public puzzles::FramedPuzzle {
 public:
  static constexpr int empty_val = 1;  // the gap is b1

  static const puzzles::PuzzleData& data();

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
  explicit EmptyPuzzleRules(puzzles::PuzzleFrame::SharedOf shared_of);
};

template <int K>
class empty_puzzle : public EmptyPuzzleRules {
 public:
  static_assert(K >= 1 && K <= 3);
  static constexpr const char* type_name = kEmptyPuzzleNames[K - 1];
  struct Shared : puzzles::FrameShared {};

  empty_puzzle() : EmptyPuzzleRules(puzzles::shared_in<Shared>) {}
};

using empty1 = empty_puzzle<1>;
using empty2 = empty_puzzle<2>;
using empty3 = empty_puzzle<3>;

namespace puzzles {
struct SearchResult;
// Whether the gap moves lead from the start to the answer: the problem, or "". With `fewest`,
// the search runs within the figure's budget and its result is kept there.
std::string gap_problem(const PuzzleData& data, int gap_piece, SearchResult* fewest = nullptr);
}  // namespace puzzles

}  // namespace lodge
