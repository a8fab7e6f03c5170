#pragma once

// The base of every puzzle class: it owns the puzzle's `PuzzleFrame` and answers the hooks and
// operations that every puzzle hands to the frame unchanged, so a class writes only the steps
// that are its own (its data, its presses, its check and its proof).
//
// A plain class rather than a template over the puzzle, so that the classes reach their frame
// and their own members without `this->`.

#include "engine/behaviour.hpp"
#include "engine/world.hpp"
#include "puzzles/puzzle_frame.hpp"

namespace lodge::puzzles {

// The class-wide state of puzzle class S in a world, as the frame reaches it.
template <class S>
FrameShared& shared_in(World& w) {
  return w.shared<S>();
}

class FramedPuzzle : public Behaviour {
 public:
  // Scene checks and tools ask for any puzzle as a puzzle.
  using queried_as = TypeList<FramedPuzzle>;
  // Activation: the debug overlay and the skip button's timing.
  void on_enable() override { frame_.activate(); }
  // Deactivation: every piece home, still and flat, unless an inner view covers the puzzle.
  void on_disable() override { frame_.reset_pieces(); }

  // A lock that solves its skip by its own check overrides this.
  virtual void skip_fun() { frame_.skip_fun(); }
  void skip_visible() { frame_.skip_visible(); }
  void open_fun() { frame_.open_fun(); }

  PuzzleFrame& frame() { return frame_; }
  const PuzzleFrame& frame() const { return frame_; }
  // The puzzle shows the zoom container's "skip" button.
  bool offers_skip() const { return skip_button_ && frame_.Skip; }

 protected:
  // `data` is read only after construction, so a class may pass a member of its own.
  FramedPuzzle(const PuzzleData& data, PuzzleFrame::SharedOf shared_of, FrameStyle style);

  // The scene setting "Skip" and the operations "skip_fun" and "skip_visible" when the puzzle
  // has a skip button, and "open_fun" always.
  void describe_frame(Fields& f);
  // The same and the press and check operations of class B: "click_fun" and "check_fun".
  template <class B>
  void describe_frame_of(Fields& f) {
    f.operation("click_fun", &B::click_fun);
    f.operation("check_fun", &B::check_fun);
    describe_frame(f);
  }

  // The node under a press that went down in this frame, when it is a piece, "skip" or (with
  // the preview) "view"; null otherwise.
  Node* new_press_on_puzzle() const;

  PuzzleFrame frame_;

 private:
  bool skip_button_;
};

}  // namespace lodge::puzzles
