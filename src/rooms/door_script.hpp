#pragma once

#include <vector>

#include "engine/behaviour.hpp"

namespace lodge {

class Global;

// On each door, drawer, lid or curtain: a press opens it for good. Opening sets
// `Global.door_arr`, saves, may slide `move_clip` to (`moveX`, `moveY`), and after
// `Animation_Time` swaps the closed look "panel" for the open look "object". The press acts
// on the way down and ignores the input gate and the menu.
class Door_script : public Behaviour {
 public:
  static constexpr const char* type_name = "Door_script";
  static constexpr float kSlideSeconds = 0.4f;

  int door_val = 0;   // 0: the number after the name's first four characters
  NodeRef move_clip;  // none: the door's own node
  float moveX = 0;
  float moveY = 0;
  float Animation_Time = 0;
  bool zooming = false;  // reacts only while a zoom view is open
  int saw_another_hint = 0;
  int iobj_remove = 0;
  bool open_eff = true;
  std::vector<NodeRef> hide_arr;
  std::vector<NodeRef> show_arr;

  void describe(Fields& f) override;
  std::string check() const override;
  void start() override;
  void on_pointer_down() override;

  // The open look and the lists; after opening, and at start for a door opened earlier.
  void hide_show_fun();

 private:
  // Takes door_val from the name when it is 0 and checks it indexes a flag; logs when not.
  bool number_known(const Global& g);
  bool slides() const { return moveX != 0 || moveY != 0; }
};

}  // namespace lodge
