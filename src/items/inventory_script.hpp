#pragma once

#include <optional>

#include "engine/behaviour.hpp"
#include "engine/fields.hpp"
#include "engine/tween.hpp"

namespace lodge {

class Global;
class HitScript;

// On every object picture of the inventory box template. A press opens the object's inner
// view when it has one, or else starts a drag; a release over a target tagged "Finish" tries
// the drop rules (single-hit board, multi-slot board, two-lock key). A drop that completes the
// final board runs the end of the game up to the completion screen. Each frame the picture
// is pressable only while its box stands between the strip's two scroll arrows.
class Inventory_Script : public Behaviour {
 public:
  static constexpr const char* type_name = "Inventory_Script";

  struct Shared {
    Global* global = nullptr;
    float char_scale = 0;
    bool game_end = false;
    BehaviourRef<lodge::HitScript> HitScript;  // the board of the latest resolved release
    NodeRef down_marker, up_marker;            // the strip's window, found once
    bool window_missing_logged = false;
  };

  Vec3 screenPoint;
  Vec3 offset;
  bool hitted = false;
  NodeRef hit_node;
  NodeRef board;
  bool hit = false;
  bool hit_complete = false;
  int drag_val = 0;
  bool dragging = false;
  bool repeat_hit = false;

  void describe(Fields& f) override;
  void start() override;
  void update() override;
  void on_pointer_down() override;
  void on_pointer_drag() override;
  void on_pointer_up() override;
  void on_overlap_start(BoxCollider& other) override;
  void on_overlap_end(BoxCollider& other) override;

  void repeat_inv_fun();
  void game_complete_fun();
  void congrts_page();

  Shared& shared() const;

 private:
  Global* global() const { return shared().global; }
  bool open_inner_view(Global& g);
  void single_hit_rule(Global& g, Node& target);
  void multi_slot_rule(Global& g, Node& target, Node& the_board);
  void key_rule(Global& g, Node& target);
  // A target that turned the object away says so: a shake of the picture in its box and the
  // refusal's sound, so the player knows the drop reached the target and was wrong.
  void refused_feedback(Global& g);
  Tween refused_shake_;
  void apply_outcome(Global& g);
  void board_finished(Global& g, lodge::HitScript& hs, float plain_delay);
  void collider_window(Global& g);

  // The collider window as last decided, and what it was decided from.
  struct Window {
    NodeRef down, up;
    std::uint32_t box_moves, down_moves, up_moves;
    bool on;
  };
  std::optional<Window> window_;
  // Nothing the window depends on has changed since.
  bool window_holds() const;
};

}  // namespace lodge
