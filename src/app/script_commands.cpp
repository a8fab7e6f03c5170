#include "app/script_commands.hpp"

#include "app/standard_commands.hpp"

namespace lodge {

void register_script_commands(ScriptCommands& commands) {
  register_standard_commands(commands);

  // The game's own commands (progress flags, the inventory, screenshots, dialogs) are added
  // here, each family by a registration function in its own file, in the manner of
  // register_standard_commands.
}

}  // namespace lodge
