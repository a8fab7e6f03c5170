#pragma once

#include <string>
#include <vector>

#include "engine/behaviour.hpp"

namespace lodge {

// The scene's holder of box pictures, cursor pictures and particle effects.
class Custom_Script : public Behaviour {
 public:
  static constexpr const char* type_name = "Custom_Script";

  const Picture* box_sprite1 = nullptr;
  const Picture* box_sprite2 = nullptr;
  const Picture* box_sprite3 = nullptr;
  const Picture* box_sprite4 = nullptr;
  const Picture* box_sprite5 = nullptr;
  const Picture* box_sprite6 = nullptr;
  // [0] the normal pointer, [1] the pointer over a zoomable hotspot.
  std::vector<const Picture*> cursor_arr;
  // "auto" or "force_software"; passed with every cursor change.
  std::string cursorMode = "auto";
  Vec2 hotSpot;
  NodeRef hit_eff;  // nodes carrying a particle effect
  NodeRef open_eff;
  NodeRef obj_col_eff;
  std::vector<NodeRef> colliders = std::vector<NodeRef>(2);

  void describe(Fields& f) override {
    f.add("box_sprite1", box_sprite1).add("box_sprite2", box_sprite2);
    f.add("box_sprite3", box_sprite3).add("box_sprite4", box_sprite4);
    f.add("box_sprite5", box_sprite5).add("box_sprite6", box_sprite6);
    f.add("cursor_arr", cursor_arr).add("cursorMode", cursorMode).add("hotSpot", hotSpot);
    f.add("hit_eff", hit_eff).add("open_eff", open_eff).add("obj_col_eff", obj_col_eff);
    f.add("colliders", colliders);
  }

  const Picture* box_sprite(int k) const;  // k in 1..6
  // Puts cursor_arr[index] up as the pointer picture, with hotSpot; nothing when absent.
  void set_cursor(std::size_t index) const;
};

}  // namespace lodge
