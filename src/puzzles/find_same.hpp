#pragma once

// A memory game: ten face-down cards forming five pairs. The player turns two; a matching pair
// stays face up, a different pair turns back. All ten face up solve the puzzle. Found pairs
// last only while the view stays open.

#include <string>

#include "puzzles/framed_puzzle.hpp"

namespace lodge {

class FindSame : public puzzles::FramedPuzzle {
 public:
  static constexpr const char* type_name = "FindSame";
  struct Shared : puzzles::FrameShared {};

  FindSame();
  static const puzzles::PuzzleData& data();

  Sequence scale_Sequence2;

  void describe(Fields& f) override;
  std::string check() const override;
  void start() override;
  void on_disable() override;
  void update() override;

  void click_fun();
  void cond_chk();
  void check_fun();
  void enable_fun();
  void move_enab_fun();

 private:
  // Turns a card edge-on, sets its face's scale to `face` (1 shows it, 0 hides it), and back.
  Sequence turn(Node& card, float face);
};

}  // namespace lodge
