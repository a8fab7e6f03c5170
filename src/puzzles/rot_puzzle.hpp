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
  // What the player reads of the entry: a node with a text field that shows the stops entered
  // so far and a mark for each still to come, by the names of `stop_names`.
  NodeRef entry_text;
  // Eight names for the places the dial can show, at 0, 45, ... 315 degrees ("N,NE,E,..."):
  // the face turns under a fixed pointer, so 45 brings the second name under it. Empty: the
  // entry shows degrees.
  std::string stop_names;

  // --- the dial's own state (each dial its own) ---
  bool clock_rot = false;  // turning up (adding) rather than down
  bool rot_clk = true;     // a turn is allowed now
  std::string clk_str;     // the stops entered so far

  // The places the dial can stop at, in 0 to 360.
  static bool is_stop(int degrees);

  void describe(Fields& f) override;
  std::string check() const override;
  void start() override;
  void on_enable() override;
  void on_disable() override;

  void rot_fun();
  void ok_fun();
  void move_enab_fun() { rot_clk = true; }
  // The entry as it stands, in the entry's own colour.
  void show_entry();

 private:
  bool solved() const;
  class Property* dial_record() const;
  void turn_to(int degrees, bool at_once);
  std::string stop_name(int degrees) const;
  // A SET taken: the entry grows by one stop. A SET refused: the entry that was refused shows
  // in red and shakes, then clears.
  void entry_taken();
  void entry_refused(const std::string& refused);
  TextField* entry_field() const;
  Color entry_color_;
  bool entry_color_known_ = false;
  Tween entry_shake_;
  Sequence entry_pop_;
  int shown_ = 0;  // the stop the dial shows, which a reset may set apart from the record's val
};

}  // namespace lodge
