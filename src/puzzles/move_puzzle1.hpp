#pragma once

// Ring tiles: sixteen tiles on sixteen slots, and up to sixteen buttons, each turning its ring
// of slots one place. Solved when every tile stands in its goal group: four groups of four
// slots. Slot 1 is in no ring, so tile 1 stays home, and its group holds slot 1; the sixteen
// rings reach every arrangement of the other fifteen slots, the goal eleven presses away.

#include <array>
#include <string>
#include <vector>

#include "puzzles/framed_puzzle.hpp"

namespace lodge {

class move_puzzle1 : public puzzles::FramedPuzzle {
 public:
  static constexpr const char* type_name = "move_puzzle1";
  static constexpr int total_buttons = 16;
  struct Shared : puzzles::FrameShared {
    bool press = false;  // a rotation has finished and its check is pending
    int count1 = 1;      // the place reached in the ring being turned
  };

  move_puzzle1();
  static const puzzles::PuzzleData& data();
  // Ring k turns slot ring[i] onto ring[i+1], the last onto the first.
  static const std::vector<std::vector<int>>& rings();
  // The goal groups: tiles 4g+1 … 4g+4 count on the slots of group g.
  static const std::array<std::array<int, 4>, 4>& goal_groups();

  int st = 1;  // the button pressed last

  void describe(Fields& f) override;
  std::string check() const override;
  std::string author_figures() const override;
  void start() override;
  void on_disable() override;
  void update() override;

  void on_clk();
  void move_fun();
  void chk_fun();

 private:
  Shared& shared() const;
  // The rings of the buttons the puzzle holds; a node named like a button that is none, or a
  // ring over a missing tile, is named in `report` when one is given.
  std::vector<std::vector<int>> offered_rings(std::string* report) const;
  // group_of_slot[s]: the goal group slot s counts for (-1 for none).
  static std::vector<int> groups_of_slots();
};

namespace puzzles {
struct SearchResult;
// Whether the rings of the offered buttons lead `tiles` tiles from home into their goal
// groups (`group_of_slot[s]`, and tile k belongs to group (k-1)/4): the problem, or "". With
// `fewest`, the search runs (within the figure's budget) even where the structure decides, and
// its result is kept there.
std::string ring_problem(int tiles, const std::vector<std::vector<int>>& offered_rings,
                         const std::vector<int>& group_of_slot, SearchResult* fewest = nullptr);
}  // namespace puzzles

}  // namespace lodge
