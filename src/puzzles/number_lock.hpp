#pragma once

// The game's code lock. One behaviour serves four kinds, chosen by its settings: buttons
// pressed in order, buttons that count their taps, knobs that turn a fixed angle a press, and
// digit wheels that show their next picture. The lock's children are its buttons; their
// presses come through the button dispatcher (`Click_fun`), whose receiver the lock is. 0.2 s
// after each press the entry is compared with the answer.

#include <array>
#include <string>
#include <vector>

#include "puzzles/framed_puzzle.hpp"
#include "rooms/click_fun.hpp"

namespace lodge {

class NumberLock : public puzzles::FramedPuzzle, public Click_fun::Receiver {
 public:
  static constexpr const char* type_name = "NumberLock";
  // A puzzle, and the receiver of its buttons' presses.
  using queried_as = TypeList<puzzles::FramedPuzzle, Click_fun::Receiver>;
  static constexpr int kValues = 33;
  struct Shared : puzzles::FrameShared {};
  enum class Kind { ordered, taps, knobs, wheels };

  NumberLock();

  // --- scene settings ---
  std::string answer;  // the entry, each value followed by a comma: "4,0,7,"
  int saw_another_hint = 0;
  bool background_available = false;  // child 0 is a picture, not a button
  int iobj_remove = 0;
  std::string iobj_conditions;
  float rot_angle = 0;  // not 0: knobs turning this many degrees a press
  bool order_click = false;
  bool click_count = false;
  bool click_eff = true;

  // --- the entry ---
  std::array<int, kValues> val_arr{};    // per child: picture shown, knob angle or tap count
  std::vector<std::string> val_get_arr;  // ordered kind: the buttons pressed so far

  Kind kind() const;
  // The first child that is a button.
  std::size_t first() const { return background_available ? 1 : 0; }
  // The entry as the answer is written.
  std::string entry_text() const;

  void describe(Fields& f) override;
  std::string check() const override;
  void start() override;
  void on_enable() override;
  void on_disable() override;
  void update() override;

  void click_fun(Node& button) override;
  void check_fun();
  void skip_fun() override;

 private:
  bool solved() const;
  void pop_buttons_up();
  // Filled from the settings at start.
  puzzles::PuzzleData data_;
};

}  // namespace lodge
