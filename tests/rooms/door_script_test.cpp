#include <gtest/gtest.h>

#include "zoom_scene.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::Enter;
using testing::ZoomRun;

constexpr int kFramesPerSecond = 60;

TEST(Door, AClosedDoorShowsItsPanelAndGetsACollider) {
  DataFolder data;
  ZoomRun run(data);
  EXPECT_TRUE(run.active("Bg1/Door1/panel"));
  EXPECT_FALSE(run.active("Bg1/Door1/object"));  // shown in the scene
  ASSERT_NE(run.node("Bg1/Door1")->collider(), nullptr);
  EXPECT_EQ(run.node("Bg1/Door1")->collider()->size, (Vec2{1, 2}));
  EXPECT_EQ(run.door("Bg1/Door1").door_val, 1);  // from the name
  EXPECT_EQ(run.door("Bg1/Hatch").door_val, 6);  // set in the scene
  EXPECT_EQ(run.errors(), 0u);
}

TEST(Door, ItOpensOnThePressAndIgnoresTheGateAndTheMenu) {
  DataFolder data;
  ZoomRun run(data);
  Global& g = run.global();
  g.mouse_enabled = false;
  g.menu_open = true;
  const int saves = run.storage.writes;
  run.press("Bg1/Door4");
  EXPECT_TRUE(run.logged("comee000"));
  EXPECT_FALSE(run.logged("comee1111"));  // it does not slide
  EXPECT_TRUE(g.door_arr[4]);
  EXPECT_TRUE(run.saved().door_arr[4]);
  EXPECT_EQ(run.storage.writes, saves + 1);
  EXPECT_EQ(run.audio.plays("creak"), 1u);
  EXPECT_FALSE(run.node("Bg1/Door4")->collider()->enabled());
  EXPECT_FALSE(g.mouse_enabled);  // a door leaves the gate as it is
  run.release("Bg1/Door4");
  EXPECT_EQ(run.pick_at("Bg1/Door4"), nullptr);
}

TEST(Door, AnimationTimeZeroShowsTheOpenLookOneFrameAfterThePress) {
  DataFolder data;
  ZoomRun run(data);
  run.press("Bg1/Door4");
  EXPECT_TRUE(run.active("Bg1/Door4/panel"));
  EXPECT_FALSE(run.active("Bg1/Door4/object"));
  run.frames(1);
  EXPECT_FALSE(run.active("Bg1/Door4/panel"));
  EXPECT_TRUE(run.active("Bg1/Door4/object"));
}

TEST(Door, TheOpenLookWaitsForAnimationTime) {
  DataFolder data;
  ZoomRun run(data);
  run.press("Bg1/Door1");  // Animation_Time 0.5
  run.frames(kFramesPerSecond / 2 - 1);
  EXPECT_TRUE(run.active("Bg1/Door1/panel"));
  EXPECT_FALSE(run.active("Bg1/Door1/object"));
  EXPECT_TRUE(run.active("Bg1/door_shut_sign"));
  run.frames(1);
  EXPECT_FALSE(run.active("Bg1/Door1/panel"));
  EXPECT_TRUE(run.active("Bg1/Door1/object"));
  EXPECT_FALSE(run.active("Bg1/door_shut_sign"));
  EXPECT_TRUE(run.active("Bg1/door_open_sign"));
}

TEST(Door, ThePanelPlaysItsClipAndTheOpeningEffectPlaysAtTheDoor) {
  DataFolder data;
  ZoomRun run(data);
  run.press("Bg1/Door1");
  ClipAnimation* clip = run.node("Bg1/Door1/panel")->animation();
  ASSERT_TRUE(clip->is_playing());
  EXPECT_EQ(clip->current()->name, "lid_open");
  Node* effect = run.node("effects/open");
  EXPECT_TRUE(effect->particles()->is_playing());
  EXPECT_EQ(effect->position(), run.node("Bg1/Door1")->position());
}

TEST(Door, OpenEffFalsePlaysNoEffect) {
  DataFolder data;
  ZoomRun run(data);
  run.press("Bg1/Door4");
  EXPECT_FALSE(run.node("effects/open")->particles()->is_playing());
}

TEST(Door, TheMoveClipSlidesToItsOpenPlaceInPointFourSecondsAndStaysThereAfterAReload) {
  DataFolder data;
  {
    ZoomRun run(data);
    Node* curtain = run.node("Bg1/curtain");
    curtain->set_local_position({4, 2, 0.25f});
    run.press("Bg1/Door1");
    EXPECT_TRUE(run.logged("comee1111"));
    run.frames(12);
    Vec3 mid = curtain->local_position();
    EXPECT_GT(mid.x, 2.5f);
    EXPECT_LT(mid.x, 4.0f);
    EXPECT_GT(mid.y, 0.0f);
    EXPECT_LT(mid.y, 2.0f);
    run.frames(11);
    EXPECT_GT(curtain->local_position().x, 2.5f);  // just before 0.4 s
    run.frames(1);
    EXPECT_EQ(curtain->local_position(), (Vec3{2.5f, 0, 0.25f}));  // z is left alone
  }
  ZoomRun run(data, Enter::resume);
  EXPECT_EQ(run.node("Bg1/curtain")->local_position(), (Vec3{2.5f, 0, 0}));
  EXPECT_FALSE(run.active("Bg1/Door1/panel"));
  EXPECT_TRUE(run.active("Bg1/Door1/object"));
  EXPECT_TRUE(run.active("Bg1/door_open_sign"));
  EXPECT_FALSE(run.node("Bg1/Door1/panel")->animation()->is_playing());
  EXPECT_FALSE(run.logged("comee1111"));
}

TEST(Door, WithoutAMoveClipTheDoorItselfSlidesAndIsShown) {
  DataFolder data;
  ZoomRun run(data);
  Door_script& d = run.door("Bg1/Door4");
  d.moveX = 1;
  d.moveY = 0.5f;
  run.press("Bg1/Door4");
  EXPECT_EQ(d.move_clip.get(), run.node("Bg1/Door4"));
  run.wait(0.4f);
  EXPECT_EQ(run.node("Bg1/Door4")->local_position(), (Vec3{1, 0.5f, 0}));
}

TEST(Door, ADoorLimitedToZoomViewsOpensOnlyWhileOneIsOpen) {
  DataFolder data;
  ZoomRun run(data);
  run.press("Bg1/Door2");
  run.release("Bg1/Door2");
  EXPECT_FALSE(run.global().door_arr[2]);
  EXPECT_FALSE(run.logged("comee000"));
  EXPECT_TRUE(run.node("Bg1/Door2")->collider()->enabled());
  // Inside an open zoom view.
  run.tap("Bg1/Zoom3");
  run.press("zoom_container/zoom3/Door7");
  EXPECT_TRUE(run.global().door_arr[7]);
  run.release("zoom_container/zoom3/Door7");
  run.frames(1);
  EXPECT_TRUE(run.active("zoom_container/zoom3/Door7/object"));
  EXPECT_FALSE(run.active("zoom_container/zoom3/Door7/panel"));
  // Door2 in the room, with a zoom view counted as open.
  run.door("Bg1/Door2").on_pointer_down();
  EXPECT_TRUE(run.global().door_arr[2]);
}

TEST(Door, TheOpeningTapTakesItsObjectOutAndMarksItsClue) {
  DataFolder data;
  SaveData start;
  start.inv_arr = {0, 0, 0, 0, 4};
  ZoomRun::save_file(data, start);
  {
    ZoomRun run(data, Enter::resume);
    ASSERT_EQ(run.node("inventory/Boxes")->child_count(), 5u);
    run.press("Bg1/Door4");
    EXPECT_EQ(run.global().inv_arr, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(run.global().seen_arr[8]);
    EXPECT_EQ(run.audio.plays("remove"), 1u);
    SaveData d = run.saved();
    EXPECT_EQ(d.inv_arr, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(d.seen_arr[8] && d.door_arr[4]);
    run.frames(1);
    EXPECT_EQ(run.node("inventory/Boxes")->child_count(), 4u);
    EXPECT_EQ(run.errors(), 0u);
  }
  // Reloaded open. The scene gave Door4 its collider, and an open door's start leaves it on:
  // a second tap logs the missing object and changes nothing else.
  ZoomRun run(data, Enter::resume);
  EXPECT_TRUE(run.active("Bg1/Door4/object"));
  EXPECT_FALSE(run.active("Bg1/Door4/panel"));
  ASSERT_TRUE(run.node("Bg1/Door4")->collider()->enabled());
  const int saves = run.storage.writes;
  run.log.clear();
  run.press("Bg1/Door4");
  EXPECT_TRUE(run.logged("inventry obj remove problem....4"));
  EXPECT_EQ(run.log.lines().size(), 1u);
  EXPECT_EQ(run.storage.writes, saves);
  EXPECT_EQ(run.audio.plays("creak"), 0u);
}

TEST(Door, ADoorWithoutAPanelFailsAfterItIsOpenedAndSaved) {
  DataFolder data;
  ZoomRun run(data);
  run.press("Bg1/Hatch");
  EXPECT_TRUE(run.global().door_arr[6]);
  EXPECT_TRUE(run.saved().door_arr[6]);
  EXPECT_EQ(run.audio.plays("creak"), 1u);
  EXPECT_TRUE(run.logged("Bg1/Hatch: a door that can be tapped needs a child \"panel\""));
  EXPECT_EQ(run.errors(), 1u);
  EXPECT_FALSE(run.node("effects/open")->particles()->is_playing());  // stopped before it
  run.frames(10);
}

TEST(Door, ADoorNameWithoutItsNumberIsAContentError) {
  DataFolder data;
  ZoomRun run(data, Enter::stay_on_title);
  Node* door = run.node("Bg1/Door4");
  door->set_name("Doo");
  EXPECT_NE(run.door("Bg1/Doo").check(), "");
  run.tap("Title/Play_Page/NewGame");
  run.tap("Title/inst/Play");
  run.frames(1);  // the room's behaviours start before its first per-frame step
  EXPECT_TRUE(run.logged_containing("Bg1/Doo: the name \"Doo\" holds no number after its first 4"));
  // Its press still runs the steps before the number (the clue), then stops.
  run.log.clear();
  run.press("Bg1/Doo");
  EXPECT_TRUE(run.global().seen_arr[8]);
  EXPECT_FALSE(run.logged("comee000"));
  EXPECT_TRUE(run.logged("inventry obj remove problem....4"));
  EXPECT_EQ(run.errors(), 2u);
}

TEST(Door, AClueNumberOutsideTheFlagsIsAContentError) {
  DataFolder data;
  ZoomRun run(data);
  run.door("Bg1/Door4").saw_another_hint = 300;
  run.press("Bg1/Door4");
  EXPECT_TRUE(run.logged("Bg1/Door4: clue number 300 is outside 0 to 104"));
  EXPECT_FALSE(run.global().door_arr[4]);
}

}  // namespace
}  // namespace lodge
