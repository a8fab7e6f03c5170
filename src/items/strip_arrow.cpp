#include "items/strip_arrow.hpp"

#include <charconv>
#include <cmath>

#include "engine/world.hpp"
#include "game/global.hpp"
#include "items/box_add.hpp"

namespace lodge {

namespace {

// Boxes this far to the side of the arrow are not in its strip (the rules' own measure for
// the boxes that take presses).
constexpr float kStripReach = 2.0f;

// A box shows object n through its child named n; child "0" is the empty box.
bool holds_object(const Node& box) {
  for (std::size_t i = 0; i < box.child_count(); ++i) {
    const Node* pic = box.child(i);
    if (!pic || !pic->active_self()) continue;
    const std::string& name = pic->name();
    int n = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (ec == std::errc{} && end == name.data() + name.size() && n > 0) return true;
  }
  return false;
}

}  // namespace

void Strip_Arrow::describe(Fields& f) {
  f.add("up", up).add("dim_alpha", dim_alpha);
}

std::string Strip_Arrow::check() const {
  if (!node().sprite()) return "no picture to light or dim";
  if (!(dim_alpha >= 0 && dim_alpha <= 1)) return "dim_alpha is not between 0 and 1";
  return {};
}

const std::vector<Strip_Arrow::Seen>& Strip_Arrow::boxes(Node& strip) const {
  bool same = seen_.size() == strip.child_count();
  for (std::size_t i = 0; same && i < seen_.size(); ++i)
    same = seen_[i].box.get() == strip.child(i);
  if (!same) {
    seen_.clear();
    for (std::size_t i = 0; i < strip.child_count(); ++i) {
      Node* box = strip.child(i);
      seen_.push_back({NodeRef(box), holds_object(*box)});
    }
  }
  return seen_;
}

bool Strip_Arrow::leads_somewhere() const {
  const Global* g = Global::of(*this);
  Node* strip = g ? g->Boxes.get() : nullptr;
  if (!strip) return false;
  const Vec3 at = node().position();
  for (const Seen& seen : boxes(*strip)) {
    Node* box = seen.box.get();
    // Boxes removed in this frame are still children until its end; they hold no place.
    if (!seen.holds || !box || box->marked_for_destroy()) continue;
    const Vec3 p = box->position();
    if (std::abs(p.x - at.x) >= kStripReach) continue;
    // The same bounds as the boxes that take presses: from the down arrow up to, not at, the
    // up arrow.
    if (up ? p.y >= at.y : p.y < at.y) return true;
  }
  return false;
}

void Strip_Arrow::update() {
  if (Sprite* s = node().sprite()) s->set_alpha(leads_somewhere() ? 1.0f : dim_alpha);
}

}  // namespace lodge
