#pragma once

#include <array>
#include <string>

#include "engine/behaviour.hpp"

namespace lodge {

class Global;

// A collectible lying in a room or a zoom view, named "obj" and its object number. A press
// takes it: it flies from the pointer to the arrival box, becomes the newest box of the
// inventory strip, and stays collected for good. Some objects first show themselves with a
// one-time appear effect.
class Object_Collect : public Behaviour {
 public:
  static constexpr const char* type_name = "Object_Collect";

  enum class effectz { None = 0, Thunder1 = 1, Thunder2 = 2, Ground = 3, Blast = 4 };
  static constexpr std::array<const char*, 5> kEffectNames = {"None", "Thunder1", "Thunder2",
                                                              "Ground", "Blast"};

  struct Shared {
    Global* global = nullptr;
  };

  Vec3 target;
  int iobj_remove = 0;
  std::string iobj_conditions;
  effectz appear_effect = effectz::None;

  void describe(Fields& f) override;
  void start() override;
  void on_pointer_down() override;
  // The appear animation; a delayed call that also runs while the node is hidden.
  void obj_showing_fun1();

  // The object number read from the name at start; 0 when the name holds none.
  int number() const { return number_; }

 private:
  int number_ = 0;
};

template <>
struct FieldTraits<Object_Collect::effectz> {
  static const FieldOps& ops();
};

}  // namespace lodge
