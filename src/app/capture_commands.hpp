#pragma once

#include "app/script.hpp"

namespace lodge {

// Script commands for the screen captures of a headless run: what the next capture brings (a
// picture of a size, or none), and expectations on the captures awaited and taken.
void register_capture_commands(ScriptCommands& commands);

}  // namespace lodge
