#pragma once

#include "app/script.hpp"

namespace lodge {

// Script commands about the inventory strip: dragging an inventory object by its number, and
// what the strip's boxes show and where they stand.
void register_item_commands(ScriptCommands& commands);

}  // namespace lodge
