#pragma once

#include "engine/registry.hpp"

namespace lodge {

// Every behaviour a scene may name, the engine's own and the game's: the one list every program
// (lodge, lodge-desktop, the web page) and every test loads scenes with.
void register_behaviours(BehaviourRegistry& registry);

}  // namespace lodge
