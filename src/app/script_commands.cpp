#include "app/script_commands.hpp"

#include "app/button_commands.hpp"
#include "app/game_commands.hpp"
#include "app/item_commands.hpp"
#include "app/kit_commands.hpp"
#include "app/puzzle_commands.hpp"
#include "app/screenshot_commands.hpp"
#include "app/standard_commands.hpp"

namespace lodge {

void register_script_commands(ScriptCommands& commands) {
  register_standard_commands(commands);
  register_game_commands(commands);
  register_item_commands(commands);
  register_screenshot_commands(commands);
  register_button_commands(commands);
  register_puzzle_commands(commands);
  register_kit_commands(commands);
  // Later families (screenshots, dialogs) add their registration function here.
}

}  // namespace lodge
