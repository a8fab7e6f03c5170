#include <gtest/gtest.h>

#include "game/custom_script.hpp"
#include "rooms/container_zoom.hpp"
#include "zoom_scene.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::Enter;
using testing::ZoomRun;

constexpr int kFramesPerSecond = 60;

// --- start --------------------------------------------------------------------------------------

TEST(ZoomTouch, AnUnsolvedHotspotShowsItsPanelAndGetsAColliderOfItsPictureSize) {
  DataFolder data;
  ZoomRun run(data);
  EXPECT_TRUE(run.active("Bg1/Zoom3/panel"));
  EXPECT_FALSE(run.active("Bg1/Zoom3/object"));  // shown in the scene, hidden while unsolved
  BoxCollider* c = run.node("Bg1/Zoom3")->collider();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->enabled());
  EXPECT_EQ(c->size, (Vec2{1, 1}));
  EXPECT_EQ(run.pick_at("Bg1/Zoom3"), run.node("Bg1/Zoom3"));
  EXPECT_EQ(run.hotspot("Bg1/Zoom3").zoom_num, 3);
  EXPECT_EQ(run.hotspot("Bg1/Spot12").zoom_num, 12);
  EXPECT_EQ(run.hotspot("Bg1/Zoom9").zoom_num, 9);
  EXPECT_EQ(run.errors(), 0u);
}

// --- the hover cursor ---------------------------------------------------------------------------

TEST(ZoomTouch, ThePointerTurnsToTheHandOverAHotspotAndBackWhenItLeaves) {
  DataFolder data;
  ZoomRun run(data);
  const Picture* pointer = run.world->assets().picture("pointer");
  const Picture* hand = run.world->assets().picture("hand");
  EXPECT_EQ(run.world->cursor_picture(), pointer);
  run.hover("Bg1/Zoom3");
  EXPECT_EQ(run.world->cursor_picture(), hand);
  EXPECT_EQ(run.world->cursor_hotspot(), (Vec2{4, 2}));  // Custom_Script.hotSpot
  run.hover_away();
  EXPECT_EQ(run.world->cursor_picture(), pointer);
  EXPECT_EQ(run.world->cursor_hotspot(), (Vec2{4, 2}));

  // With the menu open neither enter nor exit changes it.
  run.global().menu_open = true;
  run.hover("Bg1/Zoom5");
  EXPECT_EQ(run.world->cursor_picture(), pointer);
  run.global().menu_open = false;
  run.hover("Bg1/Zoom3");  // leaves Zoom5, then enters Zoom3
  EXPECT_EQ(run.world->cursor_picture(), hand);
  run.global().menu_open = true;
  run.hover_away();
  EXPECT_EQ(run.world->cursor_picture(), hand);
}

TEST(ZoomTouch, OpeningAViewPutsThePlainPointerBack) {
  DataFolder data;
  ZoomRun run(data);
  run.hover("Bg1/Zoom3");
  ASSERT_EQ(run.world->cursor_picture(), run.world->assets().picture("hand"));
  run.tap("Bg1/Zoom3");
  EXPECT_EQ(run.world->cursor_picture(), run.world->assets().picture("pointer"));
}

// --- opening ------------------------------------------------------------------------------------

TEST(ZoomTouch, AReleaseOpensTheZoomViewOverAHiddenRoom) {
  DataFolder data;
  ZoomRun run(data);
  Global& g = run.global();
  ASSERT_TRUE(run.active("Menu"));
  ASSERT_TRUE(run.active("inventory/right_arw"));
  const int saves = run.storage.writes;

  run.press("Bg1/Zoom3");
  EXPECT_FALSE(g.zoom);  // nothing on the way down
  EXPECT_FALSE(run.active("zoom_container/zoom3"));
  run.release("Bg1/Zoom3");

  EXPECT_TRUE(run.logged("zoom_num3"));
  EXPECT_TRUE(g.zoom);
  EXPECT_EQ(g.current_zoom, 3);
  EXPECT_EQ(run.world->shared<Zoom_Touch::Shared>().current_zoom_mc.get(), run.node("Bg1/Zoom3"));
  EXPECT_FALSE(run.active("Menu"));
  EXPECT_FALSE(run.active("Bg1"));
  EXPECT_FALSE(run.active("inventory/left_arw"));
  EXPECT_FALSE(run.active("inventory/right_arw"));
  EXPECT_TRUE(run.active("zoom_container/bg"));
  EXPECT_TRUE(run.active("zoom_container/zoom_close"));
  EXPECT_TRUE(run.active("zoom_container/zoom3"));
  EXPECT_FALSE(run.active("zoom_container/zoom5"));
  // Other builds: the backdrop takes the screenshot fit scale times 100 on all axes.
  EXPECT_EQ(run.node("zoom_container/bg")->local_scale(), (Vec3{100, 100, 100}));
  EXPECT_EQ(run.storage.writes, saves + 1);
  EXPECT_TRUE(g.mouse_enabled);  // opening a view does not close the input gate
}

TEST(ZoomTouch, TheBackdropFollowsTheScreenshotScaleOnOtherBuilds) {
  DataFolder data;
  ZoomRun run(data);
  run.global().ss_scale = 0.25f;
  run.tap("Bg1/Zoom3");
  EXPECT_EQ(run.node("zoom_container/bg")->local_scale(), (Vec3{25, 25, 25}));
  EXPECT_FALSE(run.logged_containing("...."));
}

TEST(ZoomTouch, ANumberTakenFromTheNameOpensThatView) {
  DataFolder data;
  ZoomRun run(data);
  run.tap("Bg1/Spot12");
  EXPECT_TRUE(run.logged("zoom_num12"));
  EXPECT_EQ(run.global().current_zoom, 12);
  EXPECT_TRUE(run.active("zoom_container/zoom12"));
}

TEST(ZoomTouch, AReleaseWhileTheMenuIsOpenDoesNothingNotEvenASave) {
  DataFolder data;
  ZoomRun run(data);
  run.global().menu_open = true;
  const int saves = run.storage.writes;
  run.tap("Bg1/Zoom5");
  EXPECT_EQ(run.storage.writes, saves);
  EXPECT_FALSE(run.global().zoom);
  EXPECT_FALSE(run.global().seen_arr[6]);
  EXPECT_TRUE(run.active("Bg1"));
}

TEST(ZoomTouch, AReleaseWithTheGateClosedSavesButOpensNothing) {
  DataFolder data;
  ZoomRun run(data);
  run.global().mouse_enabled = false;
  const int saves = run.storage.writes;
  run.tap("Bg1/Zoom5");
  EXPECT_EQ(run.storage.writes, saves + 1);
  EXPECT_FALSE(run.global().zoom);
  EXPECT_FALSE(run.global().seen_arr[6]);  // the clues wait for an accepted release
  EXPECT_FALSE(run.logged("zoom_num5"));
  EXPECT_TRUE(run.active("Bg1"));
}

TEST(ZoomTouch, SeenTrueMarksEachClueAndSavesAfterEach) {
  DataFolder data;
  ZoomRun run(data);
  const int saves = run.storage.writes;
  run.tap("Bg1/Zoom5");
  EXPECT_TRUE(run.global().seen_arr[6]);
  EXPECT_TRUE(run.global().seen_arr[7]);
  EXPECT_EQ(run.storage.writes, saves + 3);  // the release's own save, then one per clue
  SaveData d = run.saved();
  EXPECT_TRUE(d.seen_arr[6] && d.seen_arr[7]);
  EXPECT_TRUE(run.active("zoom_container/zoom5"));
}

// --- switched off -------------------------------------------------------------------------------

TEST(ZoomTouch, AHotspotWhoseConditionsHoldIsSwitchedOffInsteadOfOpening) {
  DataFolder data;
  {
    ZoomRun run(data);
    run.global().obj_arr[3] = true;
    run.tap("Bg1/Zoom5");  // only obj3: it opens
    EXPECT_FALSE(run.logged("disabledd"));
    EXPECT_TRUE(run.active("zoom_container/zoom5"));
  }
  {
    SaveData both;
    both.obj_arr[3] = both.obj_arr[4] = true;
    ZoomRun::save_file(data, both);
    ZoomRun run(data, Enter::resume);
    run.log.clear();
    run.tap("Bg1/Zoom5");
    EXPECT_TRUE(run.logged("3...remove....2....obj3"));
    EXPECT_TRUE(run.logged("obj4...1...true...4"));
    EXPECT_TRUE(run.logged("disabledd"));
    EXPECT_TRUE(run.hotspot("Bg1/Zoom5").solved_zoom);
    EXPECT_FALSE(run.logged("zoom_num5"));
    EXPECT_FALSE(run.global().zoom);
    EXPECT_FALSE(run.active("zoom_container/zoom5"));
    EXPECT_FALSE(run.active("zoom_container/bg"));
    EXPECT_TRUE(run.active("Bg1"));
    EXPECT_TRUE(run.global().seen_arr[6]);  // the clues come before the test
    // No later tap reaches it.
    EXPECT_FALSE(run.node("Bg1/Zoom5")->collider()->enabled());
    EXPECT_EQ(run.pick_at("Bg1/Zoom5"), nullptr);
    EXPECT_FALSE(run.global().code_arr[5]);  // not saved as solved
  }
  {
    // Not saved: after a restart the collider is back, and the next release switches it off
    // again without opening.
    ZoomRun run(data, Enter::resume);
    EXPECT_TRUE(run.node("Bg1/Zoom5")->collider()->enabled());
    run.log.clear();
    run.tap("Bg1/Zoom5");
    EXPECT_TRUE(run.logged("disabledd"));
    EXPECT_FALSE(run.global().zoom);
    EXPECT_FALSE(run.node("Bg1/Zoom5")->collider()->enabled());
  }
}

TEST(ZoomTouch, NoConditionsAndTheConditionZeroNeverSwitchOff) {
  DataFolder data;
  ZoomRun run(data);
  // Spot12 has "0" in the scene, Zoom3 has "".
  Zoom_Touch& spot = run.hotspot("Bg1/Spot12");
  run.log.clear();
  spot.condition_fun();
  EXPECT_FALSE(spot.solved_zoom);
  EXPECT_TRUE(run.log.lines().empty());  // not even the condition lines
  Zoom_Touch& three = run.hotspot("Bg1/Zoom3");
  three.condition_fun();
  EXPECT_FALSE(three.solved_zoom);
  EXPECT_TRUE(run.node("Bg1/Zoom3")->collider()->enabled());
}

// --- the phone build's backdrop -----------------------------------------------------------------

TEST(ZoomTouch, ThePhoneFixesTheBackdropWidthAtTheFirstZoomAndKeepsIt) {
  DataFolder data;
  ZoomRun run(data, Enter::new_game, BuildKind::phone);
  Global& g = run.global();
  // The scene's backdrop is 1.5 wide; with screen_fit 0.01 the width scale is 100 times that.
  run.tap("Bg1/Zoom3");
  EXPECT_FLOAT_EQ(run.world->shared<Zoom_Touch::Shared>().zoombg_scaleX, 150);
  EXPECT_EQ(run.node("zoom_container/bg")->local_scale(), (Vec3{150, 100, 100}));
  EXPECT_TRUE(run.logged("....150...150....1"));

  run.solve_open_view();  // back to the room
  run.frames(1);
  g.ss_scale = 0.5f;
  run.log.clear();
  run.tap("Bg1/Spot12");
  ASSERT_TRUE(run.active("zoom_container/zoom12"));
  // Reused, although the backdrop's x scale is now 150 and the fit scale changed.
  EXPECT_FLOAT_EQ(run.world->shared<Zoom_Touch::Shared>().zoombg_scaleX, 150);
  EXPECT_EQ(run.node("zoom_container/bg")->local_scale(), (Vec3{75, 50, 50}));
  EXPECT_FALSE(run.logged_containing("...."));
}

// --- a solve: hide_show_fun and hide_show_time_fun ----------------------------------------------

TEST(ZoomTouch, ASolveClosesTheViewAndBringsTheRoomBack) {
  DataFolder data;
  ZoomRun run(data);
  run.tap("Bg1/Zoom3");
  run.solve_open_view();
  EXPECT_TRUE(run.active("Menu"));
  EXPECT_TRUE(run.active("Bg1"));
  EXPECT_FALSE(run.active("zoom_container/bg"));
  EXPECT_FALSE(run.active("zoom_container/zoom_close"));
  EXPECT_FALSE(run.active("zoom_container/zoom3"));
  EXPECT_TRUE(run.active("inventory/right_arw"));  // Bg1's activation step
  EXPECT_FALSE(run.active("inventory/left_arw"));
  // The opening effect plays on the hotspot.
  Node* effect = run.node("effects/open");
  EXPECT_TRUE(effect->particles()->is_playing());
  EXPECT_EQ(effect->position(), run.node("Bg1/Zoom3")->position());
  // The hotspot takes no more taps; its panel, which has no clip, is hidden at once.
  EXPECT_FALSE(run.node("Bg1/Zoom3")->collider()->enabled());
  EXPECT_FALSE(run.active("Bg1/Zoom3/panel"));
  EXPECT_FALSE(run.active("Bg1/Zoom3/object"));
  EXPECT_EQ(run.errors(), 0u);
  run.frames(2);
  EXPECT_FALSE(run.active("zoom_container/zoom_close"));  // the controller leaves it hidden
  EXPECT_EQ(run.pick_at("Bg1/Zoom3"), nullptr);
}

TEST(ZoomTouch, TheSolvedLookAndTheListsComeAfterHideShowTime) {
  DataFolder data;
  ZoomRun run(data);
  run.tap("Bg1/Zoom3");
  run.solve_open_view();  // Global's Zoom_Touch (Zoom3) has hide_show_time 0.5
  run.frames(kFramesPerSecond / 2 - 1);
  EXPECT_FALSE(run.active("Bg1/Zoom3/object"));
  EXPECT_TRUE(run.active("Bg1/lamp_off"));
  EXPECT_FALSE(run.active("Bg1/lamp_on"));
  run.frames(1);
  EXPECT_TRUE(run.active("Bg1/Zoom3/object"));
  EXPECT_FALSE(run.active("Bg1/lamp_off"));
  EXPECT_TRUE(run.active("Bg1/lamp_on"));
}

TEST(ZoomTouch, WithHideShowTimeZeroTheListsComeOneFrameLater) {
  DataFolder data;
  ZoomRun run(data);
  run.global().Zoom_Touch->hide_show_time = 0;
  run.tap("Bg1/Zoom3");
  run.solve_open_view();
  EXPECT_FALSE(run.active("Bg1/lamp_on"));
  run.frames(1);
  EXPECT_TRUE(run.active("Bg1/lamp_on"));
  EXPECT_TRUE(run.active("Bg1/Zoom3/object"));
}

TEST(ZoomTouch, QuickObjectShowShowsTheSolvedLookInTheSolveItself) {
  DataFolder data;
  ZoomRun run(data);
  run.global().Zoom_Touch->quick_object_show = true;
  run.tap("Bg1/Zoom3");
  run.solve_open_view();
  EXPECT_TRUE(run.active("Bg1/Zoom3/object"));
  EXPECT_TRUE(run.active("Bg1/lamp_off"));  // the lists still wait
}

TEST(ZoomTouch, TheTimingComesFromGlobalsZoomTouchAndTheListsFromTheHotspotThatOpened) {
  DataFolder data;
  ZoomRun run(data);
  run.tap("Bg1/Zoom9");  // its own hide_show_time is 0; Zoom3's 0.5 applies
  run.solve_open_view();
  run.frames(kFramesPerSecond / 2 - 1);
  EXPECT_FALSE(run.active("Bg1/Zoom9/object"));
  EXPECT_TRUE(run.active("Bg1/door_shut_sign"));
  run.frames(1);
  EXPECT_TRUE(run.active("Bg1/Zoom9/object"));
  EXPECT_FALSE(run.active("Bg1/door_shut_sign"));
  EXPECT_TRUE(run.active("Bg1/door_open_sign"));
  EXPECT_TRUE(run.active("Bg1/lamp_off"));  // Zoom3's lists are not touched
  EXPECT_FALSE(run.active("Bg1/Zoom9/panel"));
  EXPECT_TRUE(run.active("Bg1/Zoom3/panel"));
}

TEST(ZoomTouch, APanelWithAClipPlaysItInsteadOfHiding) {
  DataFolder data;
  ZoomRun run(data);
  run.tap("Bg1/Spot12");
  run.solve_open_view();
  Node* panel = run.node("Bg1/Spot12/panel");
  EXPECT_TRUE(panel->active_in_hierarchy());
  ASSERT_TRUE(panel->animation()->is_playing());
  EXPECT_EQ(panel->animation()->current()->name, "panel_fade");
  run.wait(0.3f);
  EXPECT_FLOAT_EQ(panel->sprite()->alpha(), 0);
}

TEST(ZoomTouch, ASolvedHotspotComesUpSolvedAtEveryLaterStart) {
  DataFolder data;
  {
    ZoomRun run(data);
    run.tap("Bg1/Zoom3");
    run.solve_open_view();
    run.wait(0.5f);
    run.tap("Bg1/Zoom5");
    run.solve_open_view();
    EXPECT_TRUE(run.saved().code_arr[3] && run.saved().code_arr[5]);
  }
  ZoomRun run(data, Enter::resume);
  EXPECT_FALSE(run.active("Bg1/Zoom3/panel"));
  EXPECT_TRUE(run.active("Bg1/Zoom3/object"));
  EXPECT_EQ(run.node("Bg1/Zoom3")->collider(), nullptr);  // none added for a solved hotspot
  EXPECT_FALSE(run.active("Bg1/lamp_off"));
  EXPECT_TRUE(run.active("Bg1/lamp_on"));
  // The scene gave Zoom5 a collider: it is disabled at start.
  ASSERT_NE(run.node("Bg1/Zoom5")->collider(), nullptr);
  EXPECT_FALSE(run.node("Bg1/Zoom5")->collider()->enabled());
  EXPECT_EQ(run.pick_at("Bg1/Zoom5"), nullptr);
  // Even a release that reaches it (sent straight to it) opens nothing.
  const int saves = run.storage.writes;
  run.hotspot("Bg1/Zoom5").on_pointer_up();
  EXPECT_EQ(run.storage.writes, saves + 1);
  EXPECT_FALSE(run.global().zoom);
  EXPECT_FALSE(run.active("zoom_container/zoom5"));
}

// --- the end sequence ---------------------------------------------------------------------------

// The final view, zoom9, open, with Global's Zoom_Touch set to end the game on a solve.
struct EndRunBase : ZoomRun {
  explicit EndRunBase(const DataFolder& d, BuildKind build = BuildKind::other)
      : ZoomRun(d, Enter::new_game, build) {
    global().Zoom_Touch->char_scale = 1.5f;
    tap("Bg1/Zoom9");
  }
};

// ... and solved, with an action running when the end comes.
struct EndRun : EndRunBase {
  explicit EndRun(const DataFolder& d, BuildKind build = BuildKind::other) : EndRunBase(d, build) {
    home = node("complete")->local_position();
    solve_open_view();
    global().mouse_enabled = false;
  }
  Vec3 home;
};

TEST(ZoomTouch, TheEndSequenceStartsThreeSecondsAfterTheSolve) {
  DataFolder data;
  EndRun run(data);
  run.frames(3 * kFramesPerSecond - 1);
  EXPECT_EQ(run.audio.plays("fanfare"), 0u);
  EXPECT_FALSE(run.active("complete"));
  EXPECT_FALSE(run.active("Bg1/Zoom9/char"));
  run.frames(1);
  EXPECT_EQ(run.audio.plays("fanfare"), 1u);
  // The banner starts from the hotspot, at nothing, and the figure shows.
  Node* complete = run.node("complete");
  EXPECT_TRUE(complete->active_in_hierarchy());
  EXPECT_EQ(complete->position(), run.node("Bg1/Zoom9")->position());
  EXPECT_EQ(complete->local_scale(), (Vec3{0, 0, 0}));
  EXPECT_TRUE(run.active("Bg1/Zoom9/char"));
  EXPECT_FALSE(run.active("Bg1/Zoom3/char"));  // the current hotspot's, not Global's

  run.frames(kFramesPerSecond / 2);
  Vec3 figure = run.node("Bg1/Zoom9/char")->local_scale();
  EXPECT_FLOAT_EQ(figure.x, 1.5f);
  EXPECT_FLOAT_EQ(figure.y, 1.5f);
  EXPECT_FLOAT_EQ(figure.z, 1.5f);
  EXPECT_LT(complete->local_scale().x, 100);
  run.frames(kFramesPerSecond / 2);
  EXPECT_EQ(complete->local_position(), (Vec3{run.home.x, run.home.y, 0}));
  EXPECT_EQ(complete->local_scale(), (Vec3{100, 100, 100}));
  EXPECT_FALSE(run.active("GameComplete"));
}

TEST(ZoomTouch, TheCompletionScreenShowsFiveSecondsAfterTheSolve) {
  DataFolder data;
  EndRun run(data);
  run.frames(5 * kFramesPerSecond - 1);
  EXPECT_FALSE(run.active("GameComplete"));
  EXPECT_TRUE(run.active("complete"));
  EXPECT_FALSE(run.global().mouse_enabled);
  run.frames(1);
  EXPECT_TRUE(run.active("GameComplete"));
  EXPECT_FALSE(run.active("AndroidComplete"));
  EXPECT_FALSE(run.active("Box"));
  EXPECT_FALSE(run.active("complete"));
  EXPECT_FALSE(run.active("inventory"));
  EXPECT_FALSE(run.active("Bg1"));
  EXPECT_TRUE(run.global().mouse_enabled);
  EXPECT_EQ(run.errors(), 0u);
}

TEST(ZoomTouch, ThePhoneBuildShowsItsOwnCompletionScreen) {
  DataFolder data;
  EndRun run(data, BuildKind::phone);
  run.wait(5.0f);
  EXPECT_TRUE(run.active("AndroidComplete"));
  EXPECT_FALSE(run.active("GameComplete"));
}

TEST(ZoomTouch, WithoutACharScaleASolveDoesNotEndTheGame) {
  DataFolder data;
  ZoomRun run(data);
  run.tap("Bg1/Zoom9");
  run.solve_open_view();
  run.wait(6.0f);
  EXPECT_EQ(run.audio.plays("fanfare"), 0u);
  EXPECT_FALSE(run.active("GameComplete"));
  EXPECT_FALSE(run.active("complete"));
}

// --- content errors -----------------------------------------------------------------------------

TEST(ZoomTouch, AHotspotNameWithoutItsNumberIsAContentError) {
  DataFolder data;
  ZoomRun run(data, Enter::stay_on_title);
  Node* spot = run.node("Bg1/Spot12");
  spot->set_name("SpotX2");
  EXPECT_NE(run.hotspot("Bg1/SpotX2").check(), "");
  run.tap("Title/Play_Page/NewGame");
  run.tap("Title/inst/Play");
  run.frames(1);  // the room's behaviours start before its first per-frame step
  EXPECT_TRUE(
      run.logged_containing("Bg1/SpotX2: the name \"SpotX2\" holds no number after its first 4"));
  EXPECT_EQ(spot->collider(), nullptr);  // start stopped there
  // The rest of the room works.
  run.tap("Bg1/Zoom3");
  EXPECT_TRUE(run.active("zoom_container/zoom3"));
  // A release that reaches it stops at the same error, after its save.
  run.log.clear();
  run.global().zoom = false;
  run.hotspot("Bg1/SpotX2").on_pointer_up();
  EXPECT_EQ(run.errors(), 1u);
  EXPECT_EQ(run.global().current_zoom, 3);
}

TEST(ZoomTouch, ANumberOutsideTheFlagsIsAContentError) {
  DataFolder data;
  ZoomRun run(data);
  Zoom_Touch& z = run.hotspot("Bg1/Zoom3");
  z.zoom_num = 105;
  EXPECT_NE(z.check(), "");
  run.tap("Bg1/Zoom3");
  EXPECT_TRUE(run.logged("Bg1/Zoom3: zoom number 105 is outside 0 to 104"));
  EXPECT_FALSE(run.global().zoom);
}

TEST(ZoomTouch, ASeenTruePieceThatIsNoNumberStopsTheRelease) {
  DataFolder data;
  ZoomRun run(data);
  run.hotspot("Bg1/Zoom5").seen_true = "6,x7,8";
  run.tap("Bg1/Zoom5");
  EXPECT_TRUE(run.logged("Bg1/Zoom5: seen_true piece \"x7\" is not a whole number"));
  EXPECT_TRUE(run.global().seen_arr[6]);
  EXPECT_FALSE(run.global().seen_arr[8]);
  EXPECT_FALSE(run.global().zoom);
  EXPECT_FALSE(run.active("zoom_container/zoom5"));
}

TEST(ZoomTouch, AMissingChildOfTheZoomContainerEndsTheReleaseWithTheRoomStillShown) {
  DataFolder data;
  ZoomRun run(data);
  run.world->destroy(*run.node("zoom_container/zoom12"));
  run.frames(1);
  run.tap("Bg1/Spot12");
  EXPECT_TRUE(run.logged("scene: no node \"zoom12\" under zoom_container"));
  EXPECT_EQ(run.errors(), 1u);
  EXPECT_FALSE(run.logged("zoom_num12"));
  EXPECT_FALSE(run.global().zoom);
  EXPECT_TRUE(run.active("Bg1"));
  EXPECT_TRUE(run.active("Menu"));
  EXPECT_FALSE(run.active("zoom_container/bg"));
  // The game keeps running: another hotspot still opens its view.
  run.tap("Bg1/Zoom3");
  EXPECT_TRUE(run.active("zoom_container/zoom3"));
}

TEST(ZoomTouch, ASolveInASceneWithoutTheMenuChangesNoViewAndSaysSoOnce) {
  DataFolder data;
  ZoomRun run(data);
  run.tap("Bg1/Zoom3");
  run.world->destroy(*run.node("Menu"));
  run.frames(1);
  run.solve_open_view();
  EXPECT_TRUE(run.logged_containing("no node \"Menu\""));
  EXPECT_EQ(run.errors(), 1u);
  EXPECT_TRUE(run.active("zoom_container/zoom3"));
  EXPECT_FALSE(run.active("Bg1"));
}

TEST(ZoomTouch, AnEndSequenceWithoutAFigureSaysSoAndStillEndsTheGame) {
  DataFolder data;
  ZoomRun run(data);
  run.global().Zoom_Touch->char_scale = 1;
  run.tap("Bg1/Spot12");  // has no "char"
  run.solve_open_view();
  run.wait(3.0f);
  EXPECT_TRUE(run.logged("Bg1/Spot12: the end sequence needs a child \"char\""));
  EXPECT_TRUE(run.active("complete"));
  run.wait(2.0f);
  EXPECT_EQ(run.errors(), 1u);
  EXPECT_TRUE(run.active("GameComplete"));
  EXPECT_TRUE(run.global().mouse_enabled);
}

TEST(ZoomTouch, AnEndSequenceWithoutTheBannerStillEndsTheGame) {
  DataFolder data;
  EndRunBase run(data);
  run.world->destroy(*run.node("complete"));
  run.frames(1);
  run.solve_open_view();
  run.global().mouse_enabled = false;
  run.wait(5.0f);
  EXPECT_EQ(run.errors(), 2u);  // at the banner's animation, and where it would be hidden
  EXPECT_TRUE(run.node("Bg1/Zoom9/char")->active_self());  // the room around it is hidden now
  EXPECT_FLOAT_EQ(run.node("Bg1/Zoom9/char")->local_scale().x, 1.5f);
  EXPECT_TRUE(run.active("GameComplete"));
  EXPECT_FALSE(run.active("inventory"));
  EXPECT_TRUE(run.global().mouse_enabled);
}

// --- Container_Zoom -----------------------------------------------------------------------------

TEST(ContainerZoom, FillsTheInnerViewListsAsTextInOrder) {
  DataFolder data;
  ZoomRun run(data, Enter::stay_on_title);
  Global& g = run.global();
  EXPECT_EQ(g.inner(1), (std::vector<std::string>{"7", "3", "4"}));
  EXPECT_TRUE(g.inner(2).empty());
  EXPECT_EQ(g.inner(3), (std::vector<std::string>{"12"}));
  for (int k = 4; k <= 10; ++k) EXPECT_TRUE(g.inner(k).empty()) << k;
  EXPECT_TRUE(g.inner_arr[0].empty());
}

TEST(ContainerZoom, EveryInstanceAppends) {
  DataFolder data;
  ZoomRun run(data, Enter::stay_on_title);
  auto& more = run.node("zoom_lists")->add<Container_Zoom>();
  more.inner1 = "9,21";
  more.inner10 = "5";
  run.frames(1);
  EXPECT_EQ(run.global().inner(1), (std::vector<std::string>{"7", "3", "4", "9", "21"}));
  EXPECT_EQ(run.global().inner(10), (std::vector<std::string>{"5"}));
}

}  // namespace
}  // namespace lodge
