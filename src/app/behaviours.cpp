#include "app/behaviours.hpp"

#include "engine/builtins.hpp"

namespace lodge {

void register_behaviours(BehaviourRegistry& registry) {
  register_builtin_behaviours(registry);

  // The game's behaviours are registered here, one registration function per folder
  // (game/, rooms/, items/, puzzles/, screens/, ads/), so that `lodge run`, `lodge check`
  // and every later program share the same list.
}

}  // namespace lodge
