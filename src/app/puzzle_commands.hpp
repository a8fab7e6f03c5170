#pragma once

#include "app/script.hpp"

namespace lodge {

// Script commands about puzzle pieces: the values of a piece's record, and how a piece is
// turned and scaled.
void register_puzzle_commands(ScriptCommands& commands);

}  // namespace lodge
