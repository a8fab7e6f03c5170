#include "puzzles/framed_puzzle.hpp"

namespace lodge::puzzles {

FramedPuzzle::FramedPuzzle(const PuzzleData& data, PuzzleFrame::SharedOf shared_of,
                           FrameStyle style)
    : frame_(*this, data, shared_of, style), skip_button_(style.skip_button) {
  // A puzzle without the button offers no skip either, whatever the scene says.
  if (!skip_button_) frame_.Skip = false;
}

void FramedPuzzle::describe_frame(Fields& f) {
  if (skip_button_) {
    f.add("Skip", frame_.Skip);
    f.operation("skip_fun", &FramedPuzzle::skip_fun);
    f.operation("skip_visible", &FramedPuzzle::skip_visible);
  }
  f.add("held_picture", frame_.held_picture);
  f.operation("open_fun", &FramedPuzzle::open_fun);
}

Node* FramedPuzzle::new_press_on_puzzle() const {
  Node* t = frame_.new_press();
  if (t && (PuzzleFrame::record_of(*t) || frame_.is_skip(*t) || frame_.is_view(*t))) return t;
  return nullptr;
}

}  // namespace lodge::puzzles
