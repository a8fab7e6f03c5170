#include "app/script_commands.hpp"

#include "app/button_commands.hpp"
#include "app/capture_commands.hpp"
#include "app/game_commands.hpp"
#include "app/item_commands.hpp"
#include "app/kit_commands.hpp"
#include "app/puzzle_commands.hpp"
#include "app/script_runner.hpp"
#include "app/standard_commands.hpp"
#include "app/web_commands.hpp"

namespace lodge {

void register_script_commands(ScriptCommands& commands) {
  register_standard_commands(commands);
  register_game_commands(commands);
  register_item_commands(commands);
  register_button_commands(commands);
  register_puzzle_commands(commands);
  register_kit_commands(commands);
  register_web_commands(commands);
  register_capture_commands(commands);
  // Drawing lives in the desktop program: this program knows the command, checks its line,
  // and hands a script that uses it over (lodge_main).
  commands.add(
      "screenshot", "screenshot FILE",
      [](ScriptArgs& a) -> ScriptStep {
        if (!a.text("the PNG file to write")) return {};
        return [](ScriptContext& ctx) { ctx.stop("screenshot: this program cannot draw"); };
      },
      /*draws=*/true);
}

}  // namespace lodge
