#pragma once

#include "engine/registry.hpp"

namespace lodge {

// Fills the one behaviour registry every command of the program loads scenes with.
void register_behaviours(BehaviourRegistry& registry);

}  // namespace lodge
