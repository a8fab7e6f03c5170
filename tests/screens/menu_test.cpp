#include <gtest/gtest.h>

#include "game/game_harness.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::GameRun;

// The scene tests/scenes/locks carries the menu: "Menu" with the settings button, the
// walkthrough and the two switches.
struct MenuRun : GameRun {
  explicit MenuRun(const DataFolder& d, BuildKind build = BuildKind::other)
      : GameRun(d.path, "locks", 1, build) {
    tap("Title/Play_Page/NewGame");
    tap("Title/inst/Play");
    frames(1);
  }
};

TEST(Menu, TheEffectsSwitchSilencesEffectsAndLeavesTheMusic) {
  DataFolder data;
  MenuRun run(data);
  run.tap("Menu/setting_btn");
  EXPECT_EQ(run.audio.plays("click"), 1u);
  run.wait(0.35f);
  run.tap("Menu/sfx_sound");
  EXPECT_FALSE(run.global().vfx_sound);
  run.wait(0.35f);
  // Closing plays no click now; the music is stopped and started by its own switch only.
  run.tap("Menu/setting_btn");
  EXPECT_EQ(run.audio.plays("click"), 1u);
  const std::size_t music = run.audio.plays("music");
  run.wait(0.35f);
  run.tap("Menu/setting_btn");
  run.wait(0.35f);
  run.tap("Menu/bg_sound");
  run.wait(0.35f);
  run.tap("Menu/bg_sound");
  EXPECT_EQ(run.audio.plays("music"), music + 1);
}

TEST(Menu, HoldingTheSettingsButtonShowsTheHintAndLeavesTheMenuShut) {
  DataFolder data;
  MenuRun run(data);
  run.press("Menu/setting_btn");
  run.wait(0.7f);
  EXPECT_TRUE(run.active("hotspot_hint"));
  EXPECT_TRUE(run.active("hotspot_hint/Zoom1"));
  run.release("Menu/setting_btn");
  EXPECT_FALSE(run.global().menu_open);
  EXPECT_FALSE(run.active("Menu/Walkthrough"));
  // The latch is free again: the next tap opens the menu at once.
  run.tap("Menu/setting_btn");
  EXPECT_TRUE(run.global().menu_open);
  // A scene that turns the hint off gets none.
  run.wait(3);
  run.global().hotspot_hint = false;
  run.tap("Menu/setting_btn");
  run.wait(0.35f);
  run.world->press_key('h');
  run.frames(1);
  EXPECT_FALSE(run.active("hotspot_hint"));
}

// A touch screen has no H key: the open menu's hint button shows the same hint and slides the
// menu shut out of its way; it is not offered where the game has the hint turned off.
TEST(Menu, TheHintButtonShowsTheHintAndShutsTheMenu) {
  DataFolder data;
  MenuRun run(data);
  EXPECT_FALSE(run.active("Menu/Hint"));
  run.tap("Menu/setting_btn");
  run.wait(0.35f);
  ASSERT_TRUE(run.active("Menu/Hint"));
  run.tap("Menu/Hint");
  EXPECT_EQ(run.audio.plays("click"), 2u);
  run.wait(0.35f);
  EXPECT_FALSE(run.global().menu_open);
  EXPECT_TRUE(run.active("hotspot_hint/Zoom1"));
  EXPECT_FALSE(run.active("Menu/Hint"));
  EXPECT_TRUE(run.active("Menu/setting_btn/on"));
  EXPECT_FALSE(run.active("Menu/setting_btn/close"));
  // The next tap on the settings button opens the menu again, not a second close.
  run.tap("Menu/setting_btn");
  EXPECT_TRUE(run.global().menu_open);
  EXPECT_TRUE(run.active("Menu/setting_btn/close"));
  run.wait(0.35f);
  run.tap("Menu/setting_btn");
  run.wait(0.35f);
  run.global().hotspot_hint = false;
  run.tap("Menu/setting_btn");
  run.wait(0.35f);
  EXPECT_TRUE(run.active("Menu/Walkthrough"));
  EXPECT_FALSE(run.active("Menu/Hint"));
}

// The walkthrough button opens something on a phone and on the web only; elsewhere it is
// shown faded, and still gives its press feedback.
TEST(Menu, TheWalkthroughButtonIsFadedWhereItOpensNothing) {
  for (auto [build, alpha] : {std::pair{BuildKind::other, 0.4f}, std::pair{BuildKind::phone, 1.0f},
                              std::pair{BuildKind::web, 1.0f}}) {
    DataFolder data;
    MenuRun run(data, build);
    run.tap("Menu/setting_btn");
    run.wait(0.35f);
    const Node* w = run.node("Menu/Walkthrough");
    ASSERT_TRUE(w && w->sprite());
    EXPECT_FLOAT_EQ(w->sprite()->alpha(), alpha) << static_cast<int>(build);
    // Opened twice, it fades no further.
    run.tap("Menu/setting_btn");
    run.wait(0.35f);
    run.tap("Menu/setting_btn");
    run.wait(0.35f);
    EXPECT_FLOAT_EQ(w->sprite()->alpha(), alpha) << static_cast<int>(build);
  }
}

}  // namespace
}  // namespace lodge
