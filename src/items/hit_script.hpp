#pragma once

#include <array>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/tween.hpp"

namespace lodge {

class Global;

// A place where an inventory object is used: a single-hit board that takes one object, a
// multi-slot board whose numbered slots under "panel" take a run of objects, or one of the two
// key locks. At start it puts itself in the state the progress flags say; the drop rules of the
// dragged pictures call its show and hide actions and the slide-in of a filled slot.
class HitScript : public Behaviour {
 public:
  static constexpr const char* type_name = "HitScript";

  enum class MyEnum { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };
  static constexpr std::array<const char*, 5> kMoveNames = {"None", "Top", "Bottom", "Left",
                                                            "Right"};

  struct Shared {
    float hit_move_disX = 0;
    float hit_move_disY = 0;
  };

  std::vector<int> hit_arr;
  std::vector<NodeRef> hide_arr;
  std::vector<NodeRef> show_arr;
  Sequence scale_Sequence;
  bool Panel_Active = false;
  int Hit_Type = 1;
  float Animation_Time = 1.5f;
  int Saw_Another_Hint = 0;
  float char_scale = 0;
  int Board_val = 0;
  MyEnum Hit_move_type = MyEnum::None;

  void describe(Fields& f) override;
  void start() override;
  void on_enable() override;

  void hide_show();
  void hide_show_fun(float anim_time);
  void object_mc_visible_fun(float time_cnt);
  void call_fun();
  void hit_obj_anim(Node& hit_obj, MyEnum move_type);
  // Destroys the "panel" child; the drop rules schedule it.
  void panel_remove_fun();
  void panel_remove_after(float seconds);

  // The slot "panel/<n>" (or, on a single-hit board, the placed object's picture).
  Node* slot(int n) const;

 private:
  void finished_state();
  void show_child(const char* name, bool on);
  bool flags_all_set(const Global& g) const;
  // Whether this target can take a drop at all: the drop rules look only at nodes named so.
  bool takes_drops() const;
  // A target that takes no drops and started pending: the look of a target elsewhere, which
  // only the progress flags move.
  bool look_pending_ = false;
};

template <>
struct FieldTraits<HitScript::MyEnum> {
  static const FieldOps& ops();
};

}  // namespace lodge
