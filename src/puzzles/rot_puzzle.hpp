#pragma once

// A combination dial. One control turns it 45° a press, the direction reversing by itself at
// 135° and at 0°, so the pointer swings over a fixed arc; another control enters the stop it
// shows. The entered stops must spell the answer; a wrong one clears the entry and sends the
// dial back to 0. Both controls are bound to the dial in the scene (`rot_fun`, `ok_fun`).

#include <string>
#include <vector>

#include "puzzles/framed_puzzle.hpp"

namespace lodge {

class rot_puzzle : public puzzles::FramedPuzzle {
 public:
  static constexpr const char* type_name = "rot_puzzle";
  static constexpr int rot_angle = 45;
  struct Shared : puzzles::FrameShared {};

  rot_puzzle();

  // --- scene settings ---
  std::string answer;  // stops in degrees, each followed by a comma: "-45,180,"
  NodeRef mclip;       // set: leaving the view resets the dial
  NodeRef round_mc;    // the dial; its Property record's val is the stop of the last turn

  // --- the dial's own state (each dial its own) ---
  bool clock_rot = false;  // turning up (adding) rather than down
  bool rot_clk = true;     // a turn is allowed now
  std::string clk_str;     // the stops entered so far

  // The places the dial can stop at, in 0 to 360.
  static bool is_stop(int degrees);

  void describe(Fields& f) override;
  std::string check() const override;
  void start() override;
  void on_disable() override;

  void rot_fun();
  void ok_fun();
  void move_enab_fun() { rot_clk = true; }

 private:
  bool solved() const;
  class Property* dial_record() const;
  void turn_to(int degrees, bool at_once);
  int shown_ = 0;  // the stop the dial shows, which a reset may set apart from the record's val
};

}  // namespace lodge
