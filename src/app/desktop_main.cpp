// The desktop program: `lodge` with the window and drawing (SDL2, SDL2_mixer, SDL2_ttf,
// libcurl). `lodge` hands `play`, and scripts that take screenshots, over to it.
#include <iostream>

#include "app/cli.hpp"
#include "app/play.hpp"
#include "app/screenshot_commands.hpp"

int main(int argc, char** argv) {
  lodge::DesktopParts desktop{lodge::play_scene, lodge::register_screenshot_commands};
  return lodge::lodge_main(argc, argv, std::cout, std::cerr, &desktop);
}
