#pragma once

#include <vector>

#include "engine/behaviour.hpp"

namespace lodge {

class Global;

// Owns the inventory strip: child i of `Global.Boxes` shows object `Global.inv_arr[i]`, the
// newest at the top. Builds the strip at start, animates arrivals, closes gaps on removal.
class box_add : public Behaviour {
 public:
  static constexpr const char* type_name = "box_add";
  static constexpr float kPitch = 1.21f;

  struct Shared {
    Global* global = nullptr;
    float init_box_pos = 0;  // the strip's world y at start
    // From `add_btn` until `add_fun`: the top place is kept free for the arriving box.
    bool arriving = false;
  };

  void describe(Fields& f) override;
  void start() override;

  void add_btn1();
  void add_btn();
  void add_fun();
  void clk_enab_fun();
  // Destroys the box (a child of the strip) and slides the older boxes up into its place.
  void i_remove(Node& remove_box);

  Shared& shared() const;

  // The boxes of a strip that stay, in order: a box removed in this frame is still a child
  // until the frame ends, but no longer holds a place.
  static std::vector<Node*> staying_boxes(Node& strip);

 private:
  // A copy of the template as the newest child of the strip, showing object `number`.
  Node* make_box(int number, float local_y);
  // Slides a box to strip place k (0 at the top), replacing any slide it is already in.
  void slide_to(Node& box, std::size_t k);
};

}  // namespace lodge
