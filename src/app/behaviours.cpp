#include "app/behaviours.hpp"

#include "game/game_behaviours.hpp"

namespace lodge {

// One list for `lodge run`, `lodge check` and every later program.
void register_behaviours(BehaviourRegistry& registry) {
  register_game_behaviours(registry);
}

}  // namespace lodge
