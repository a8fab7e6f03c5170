#include "screens/completion.hpp"

#include "engine/behaviour.hpp"
#include "engine/world.hpp"

namespace lodge::completion {

void to_title(Behaviour& screen) {
  World& w = screen.world();
  if (w.new_run_requested()) return;
  w.log().info("back to the title");
  w.request_new_run();
}

bool back_leads_to_title(const Behaviour& screen) {
  World& w = screen.world();
  return w.back_pressed() && w.services().build != BuildKind::phone;
}

}  // namespace lodge::completion
