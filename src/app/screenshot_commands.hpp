#pragma once

#include "app/script.hpp"

namespace lodge {

// `screenshot FILE`: draws the scene as the player would see it now, off-screen, into a PNG.
void register_screenshot_commands(ScriptCommands& commands);

}  // namespace lodge
