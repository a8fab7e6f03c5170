#pragma once

#include "app/script.hpp"

namespace lodge {

// Script commands that play the phone kit's side on `--build phone`: which adverts are ready,
// how a rewarded advert ends, the player's answer to a dialog; and expectations on what the
// game asked of the kit.
void register_kit_commands(ScriptCommands& commands);

}  // namespace lodge
