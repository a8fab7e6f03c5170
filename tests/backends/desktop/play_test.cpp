#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "app/cli.hpp"
#include "app/headless_session.hpp"
#include "app/play.hpp"
#include "desktop_test_support.hpp"

namespace lodge::test {
namespace {

// Unsets a variable for one test and puts it back afterwards.
struct Unset {
  std::string name;
  std::optional<std::string> was;
  explicit Unset(const char* n) : name(n) {
    if (const char* v = std::getenv(n)) was = v;
    unsetenv(n);
  }
  ~Unset() {
    if (was) setenv(name.c_str(), was->c_str(), 1);
  }
};

TEST(Play, WithoutADisplaySaysHowToPlayHeadless) {
  Unset display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
  std::string scene = scene_path("desktop_window").string();
  const char* argv[] = {"lodge", "play", "--scene", scene.c_str()};
  std::ostringstream out, err;
  DesktopParts desktop{play_scene, [](ScriptCommands&) {}};
  EXPECT_EQ(lodge_main(4, argv, out, err, &desktop), kExitUnusable);
  EXPECT_NE(err.str().find("no display"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("lodge run --scene " + scene + " --script"), std::string::npos)
      << err.str();
}

TEST(Play, DefaultSceneIsTheBundledGameOnceItIsThereElseTheDemo) {
  TempFolder base("lodge-play-test");
  EXPECT_EQ(default_play_scene(base.path()), base.path() / "content/demo");
  std::filesystem::create_directories(base.path() / "content/hollow_lodge");
  EXPECT_EQ(default_play_scene(base.path()), base.path() / "content/demo")
      << "a folder without its scene file is not the game yet";
  std::ofstream(base.path() / "content/hollow_lodge/scene.json") << "{}";
  EXPECT_EQ(default_play_scene(base.path()), base.path() / "content/hollow_lodge");
}

}  // namespace
}  // namespace lodge::test
