#pragma once

// A scroll arrow of the inventory strip that shows whether it leads anywhere. The strip keeps
// empty boxes below the objects, and a use closes the strip up from below, so after a scroll
// the window can show empty boxes while objects sit above it, out of sight. The arrow is lit
// while a box holding an object lies beyond it (above the up arrow, below the down arrow) and
// dimmed while only empty boxes, or none, lie that way. How the strip scrolls stays the
// arrows' own rule; this only makes it readable.

#include <vector>

#include "engine/behaviour.hpp"

namespace lodge {

class Strip_Arrow : public Behaviour {
 public:
  static constexpr const char* type_name = "Strip_Arrow";

  // The arrow that looks above its own height; otherwise it looks below it.
  bool up = false;
  // The picture's alpha while nothing lies beyond the arrow.
  float dim_alpha = 0.35f;

  void describe(Fields& f) override;
  std::string check() const override;
  void update() override;

  // Whether a box holding an object stands beyond the arrow now.
  bool leads_somewhere() const;

 private:
  // The strip's boxes as last seen, each with whether it holds an object. A box is made for one
  // entry of the strip and shows it for its whole life, so a look inside the boxes (dozens of
  // pictures each) is needed only when the boxes change; each frame then costs a pass over
  // references and the positions of the boxes that hold something.
  struct Seen {
    NodeRef box;
    bool holds = false;
  };
  const std::vector<Seen>& boxes(Node& strip) const;
  mutable std::vector<Seen> seen_;
};

}  // namespace lodge
