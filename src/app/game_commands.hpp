#pragma once

#include "app/script.hpp"

namespace lodge {

// Script commands about the game's progress: the flags, the inventory, the save file, and
// restarting the game on what it saved.
void register_game_commands(ScriptCommands& commands);

}  // namespace lodge
