#pragma once

// A cross of sums: nine numbered pieces, any two of which can be exchanged, until the pieces
// of the middle row (local y exactly 0) add up to 11 and so do those of the middle column
// (local x exactly 0). There is no skip and no neighbour table.

#include <string>

#include "puzzles/framed_puzzle.hpp"

namespace lodge {

class count_puzzle : public puzzles::FramedPuzzle {
 public:
  static constexpr const char* type_name = "count_puzzle";
  static constexpr int kSum = 11;
  struct Shared : puzzles::FrameShared {};

  count_puzzle();
  static const puzzles::PuzzleData& data();

  void describe(Fields& f) override;
  std::string check() const override;
  void start() override;
  void on_disable() override;
  void update() override;

  void click_fun();
  void check_fun();
};

}  // namespace lodge
