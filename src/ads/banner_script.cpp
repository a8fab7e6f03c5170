#include "ads/banner_script.hpp"

#include "engine/node.hpp"
#include "engine/world.hpp"
#include "game/global.hpp"

namespace lodge {

void Banner_Script::describe(Fields& f) {
  f.operation("close_title_banner", &Banner_Script::close_title_banner);
}

void Banner_Script::start() {
  Global* g = Global::of(*this);
  if (!g) return;
  Node* banner = g->canvas_find("inventory/Android_banner");
  if (g->build() == BuildKind::phone) {
    if (banner) banner->set_active(false);
    node().set_active(false);
  } else if (banner) {
    banner->set_active(true);
  }
}

void Banner_Script::close_title_banner() {
  node().set_active(false);
}

}  // namespace lodge
