#pragma once

#include "app/script.hpp"

namespace lodge {

// Script commands about what buttons reach outside the scene: the web addresses the game asked
// to open, and the pause of all sound output.
void register_button_commands(ScriptCommands& commands);

}  // namespace lodge
