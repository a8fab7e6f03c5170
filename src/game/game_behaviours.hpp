#pragma once

#include "engine/registry.hpp"

namespace lodge {

// Every behaviour of the game that a scene may name.
void register_game_behaviours(BehaviourRegistry& registry);

}  // namespace lodge
