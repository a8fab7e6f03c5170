#pragma once

#include <string>

#include "engine/behaviour.hpp"

namespace lodge {

class Global;

// On each room background: whenever it is shown it sets where the two arrows lead, and the
// first time it marks its clues as seen.
class Bg_Enter : public Behaviour {
 public:
  static constexpr const char* type_name = "Bg_Enter";

  struct Shared {
    NodeRef left_arw;
    NodeRef right_arw;
  };

  int left_bg_num = 0;
  int right_bg_num = 0;
  int left_bg_rot = 180;
  int right_bg_rot = 0;
  std::string seen_true;

  void describe(Fields& f) override;
  void start() override;
  void on_enable() override;
  void update() override;

 private:
  void set_arrow(Node* arrow, int target, int rotation);
};

// On each arrow (and on nodes that jump straight to a background by number): a tap turns the
// room. One press latch is shared by all of them.
class Bgmove : public Behaviour {
 public:
  static constexpr const char* type_name = "Bgmove";

  struct Shared {
    int bgmove_enable = 0;  // 0 idle, 1 pressed, 2 moving
    Vec3 temp_bgscale;
  };

  void describe(Fields& f) override;
  void start() override;
  void on_pointer_down() override;
  void on_pointer_up() override;
  void clk_enab_fun();

  Shared& shared() const;

 private:
  bool parent_is_number_lock() const;
};

}  // namespace lodge
