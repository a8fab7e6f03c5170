#pragma once

#include "app/script.hpp"

namespace lodge {

// Fills the one table of script commands `lodge run` reads scripts with.
void register_script_commands(ScriptCommands& commands);

}  // namespace lodge
