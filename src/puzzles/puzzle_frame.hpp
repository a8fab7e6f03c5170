#pragma once

// The frame every puzzle of the game shares: pieces prepared once, the skip button's timing,
// the press taken by the puzzle's own ray, the held piece and the two-piece exchange, the
// neighbour preview, the answer's verdict, the solve and the opening of the result, and the
// reset when the view closes.
//
// Each puzzle class keeps its own class-wide state (a `Shared` deriving `FrameShared`, one per
// class and world), its own fixed data (`PuzzleData`) and its own scene name, and holds one
// `PuzzleFrame` that does the shared steps. The class lists the operations delayed calls
// reach by name ("check_fun", "open_fun", "skip_visible"); the frame schedules them so.

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/node.hpp"
#include "engine/tween.hpp"

namespace lodge {

class Global;
class Property;
class World;

namespace puzzles {

// "b" + i, the name of piece i.
std::string piece_name(int i);

// A piece's sprite sorting order, when it has a sprite.
void set_order(Node& piece, int order);

// The class-wide fields of a puzzle class: every instance of the class shares them.
struct FrameShared {
  NodeRef current_target;
  // Presses are taken only while this is true.
  bool move = true;
  NodeRef mclip1;  // the held piece
  NodeRef mclip2;  // the second piece of an exchange
  Vec2 temp_pos1, temp_pos2;
  std::vector<int> temp_arr;
  // The LOOK button has said what it does, once in the run for each puzzle class.
  bool look_told = false;
};

// What a puzzle class fixes: the whole puzzle but its pictures. Every member has its default,
// so a table names only what it sets: `{.total_objects = 9, .move_condition = false}`.
struct PuzzleData {
  int total_objects = 0;
  // ans_arr[i-1] is the slot piece i must end on.
  std::vector<int> ans_arr{};
  // main_arr[k] lists the slots slot k may exchange with; entry 0 is unused.
  std::vector<std::vector<int>> main_arr{};
  int seen_val = 0;          // not 0: a right answer counts only once the view's clue is seen
  int saw_another_hint = 0;  // not 0: the clue the solve marks seen
  int iobj_remove = 0;       // not 0: the inventory object the solve removes
  std::string iobj_conditions{};
  bool move_condition = true;  // exchanges only between neighbours

  // The neighbours of a slot; empty for a slot the table does not hold.
  const std::vector<int>& neighbours(int slot) const;
};

// Where a class's use of the frame differs.
struct FrameStyle {
  bool advert_hint = true;               // the web advert hint comes with the skip button
  bool preview = true;                   // "view" is passed on while a piece is held
  bool debug_overlay = true;             // the activation fills the debug overlay
  bool skip_button = true;               // the puzzle offers, shows and hides "skip"
  float preview_first_half = 0.2f;       // the preview's first half-turn, in seconds
  const char* check_name = "check_fun";  // the operation a skip schedules
  // Draws a piece above the others while it is held or moves: `above` is the held piece.
  void (*raise)(Node& piece, Node& above) = nullptr;
  // Back to its own layer.
  void (*lower)(Node& piece) = nullptr;
};

class PuzzleFrame {
 public:
  using SharedOf = FrameShared& (*)(World&);
  PuzzleFrame(Behaviour& owner, const PuzzleData& data, SharedOf shared_of, FrameStyle style);

  // Scene setting: the skip button is offered.
  bool Skip = true;
  // Scene setting: drawn round a held piece in place of the square frame, for pieces that are
  // not square; at its own size, centred on the piece's picture, so it scales with the piece.
  const Picture* held_picture = nullptr;
  Sequence scale_Sequence;

  const PuzzleData& data() const { return *data_; }
  FrameShared& shared() const;
  // The controller, or null with a logged content error.
  Global* global() const;
  // The zoom view the puzzle was last opened in.
  int zoom() const { return zoom_; }
  // Counts the visits of the view: delayed steps of an earlier visit leave a later one alone.
  int visit() const { return visit_; }

  // Piece i ("b" + i) and its record, or null with a logged content error.
  Node* piece(int i) const;
  Property* record(int i) const;
  static Property* record_of(const Node& piece);
  // The records of pieces 1 to `count` (all of them by default), or false with a logged
  // content error at the first piece without one.
  bool records(std::vector<Property*>& out, int count = 0) const;
  // The slots of those pieces as the check logs them: "2,1,3," (a comma after each).
  static std::string vals_text(const std::vector<Property*>& recs);

  // --- steps -------------------------------------------------------------------------------
  // Start: gives pieces 1 to N a record and a collider where they lack one, and sets each
  // record's val to i. False at a content error.
  bool prepare_pieces();
  // The start of a visit: notes the view the puzzle is open in. Null when there is no Global.
  Global* note_view();
  // Activation: the debug overlay and the skip button's timing.
  void activate();
  // The delayed step: shows "skip" while the puzzle is open in a view.
  void skip_visible();
  void hide_skip() const;
  // Per-frame: the node under a press that went down in this frame, while the puzzle takes
  // presses and a view is open; null otherwise.
  Node* new_press() const;
  bool is_skip(const Node& n) const { return n.name() == "skip"; }
  bool is_view(const Node& n) const { return style_.preview && n.name() == "view"; }

  // The reference click: skip, preview, selection and exchange.
  void click_fun(Node& target);
  // "skip" pressed: presses stop, the check solves 0.1 s later.
  void skip_pressed();
  void skip_fun();
  // True once after a skip: the check that consumes it solves whatever the arrangement.
  bool take_skip();
  void mark_skipped() { skip_pending_ = true; }
  // No piece held: `target` becomes the held piece and pulses.
  void select(Node& target);
  // A piece held and another pressed: exchange them (after the neighbour test when asked) or
  // refuse.
  void exchange(Node& second, bool neighbour_test);
  // The move of an exchange: `a` and `b` go to each other's places over `seconds`, and `b` is
  // drawn above the rest with a's layer raised.
  void swap_places(Node& a, Node& b, float seconds);
  // The refusal's sound and shake, and the pieces involved flash red twice, so the player
  // sees which move was refused.
  void refuse_feedback(std::initializer_list<Node*> pieces = {});
  // "view" pressed: the first press tells what LOOK does (the shared caption "look_tip" under
  // the zoom container, when the scene has one); with a piece held, the preview.
  void view_pressed();
  // A short pop: the piece grows by 40 % and back, 0.2 s each way, once.
  Sequence pop(Node& piece) const;
  // "view" with a piece held: the held piece's neighbours turn over once.
  void preview();
  // Check step 1.1: the exchange that ran is booked (vals swapped, pieces lowered). False when
  // the deactivation had cleared the pieces first.
  bool book_exchange(bool lower_pieces = true);
  // The verdict of a check: a solved arrangement solves the puzzle (when its clue is seen),
  // otherwise presses come back.
  void verdict(bool solved);
  // `line` is the solve's log line.
  void solve(const std::string& line = "sucesss");
  // For a solve the player found (never a skip): the room's look of the view shows the
  // arrangement where it offers places for it, "object/pieces/s<k>" of the hotspot taking the
  // picture of the piece on slot k. No save keeps an arrangement, so after a Resume those places
  // stay hidden and the look shows only what it draws itself.
  void show_in_room() const;
  void open_fun();
  // The start of every deactivation: "skip" hidden; false when an inner view covers the
  // puzzle, which then keeps everything as it is.
  bool leaving() const;
  // Deactivation of the kinds that start over at each visit: every piece home, still and flat.
  // False when an inner view covers the puzzle, which keeps everything as it is.
  bool reset_pieces(bool reset_sort_orders = true);
  // Ends the visit without putting pieces back (the held piece's pulse stops).
  void end_visit();
  // The selection pulse stopped, the held piece at its recorded scale.
  void stop_pulse();

  void raise(Node& piece, Node& above) const;
  void lower(Node& piece) const;

 private:
  // The held piece is framed in gold besides its pulse, which alone reads faintly on a phone.
  void light(Node& piece);
  void unlight();

  Behaviour& owner_;
  const PuzzleData* data_;
  SharedOf shared_of_;
  FrameStyle style_;
  NodeRef lit_;  // the held piece's frame
  int zoom_ = 0;
  int visit_ = 0;
  bool skip_pending_ = false;
  std::vector<Sequence> previews_;
  struct Flash {
    NodeRef node;
    Color color;  // the sprite's own colour, given back at the end
    Sequence blink;
  };
  std::vector<Flash> flashes_;
  void flash(Node& piece);
  void end_flashes();
  void hide_look_tip() const;
  // The view and hotspot a solve opens, kept from the solve: the player may have moved on.
  int opening_zoom_ = 0;
  NodeRef opening_hotspot_;
};

}  // namespace puzzles
}  // namespace lodge
