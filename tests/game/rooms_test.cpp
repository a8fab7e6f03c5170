#include <gtest/gtest.h>

#include <algorithm>

#include "game_harness.hpp"
#include "rooms/bg_enter.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::GameRun;

// A run past the title, standing in Bg1.
struct InRoom : GameRun {
  explicit InRoom(const DataFolder& d) : GameRun(d.path) {
    tap("Title/Play_Page/NewGame");
    tap("Title/inst/Play");
  }
  void turn(const char* arrow) {
    tap(arrow);
    wait(0.7f);
  }
};

TEST(Rooms, EachBackgroundSetsUpItsArrows) {
  DataFolder data;
  InRoom run(data);
  EXPECT_FALSE(run.active("inventory/left_arw"));
  EXPECT_TRUE(run.active("inventory/right_arw"));
  EXPECT_EQ(run.global().right_bg_num, 2);

  run.turn("inventory/right_arw");
  EXPECT_TRUE(run.logged("current_bg2"));
  EXPECT_FALSE(run.active("Bg1"));
  EXPECT_TRUE(run.active("Bg2"));
  EXPECT_EQ(run.global().current_bg, 2);
  EXPECT_TRUE(run.active("inventory/left_arw"));
  EXPECT_EQ(run.node("inventory/left_arw")->local_rotation().z, 180);
  EXPECT_EQ(run.audio.plays("whoosh"), 1u);

  run.turn("inventory/right_arw");
  EXPECT_TRUE(run.active("Bg3"));
  EXPECT_FALSE(run.active("inventory/right_arw"));
  EXPECT_EQ(run.node("inventory/left_arw")->local_rotation().z, 90);
  // A jump node goes straight to the background its name ends in.
  run.turn("inventory/left_arw");
  run.turn("inventory/jmp3");
  EXPECT_TRUE(run.active("Bg3"));
  EXPECT_EQ(run.node("inventory/right_arw")->local_scale(), (Vec3{1, 1, 1}));
}

TEST(Rooms, ASecondTurnWithinTheLockIsRefused) {
  DataFolder data;
  InRoom run(data);
  run.tap("inventory/right_arw");
  ASSERT_TRUE(run.active("Bg2"));
  Vec3 scale = run.node("inventory/left_arw")->local_scale();
  // Just inside 0.7 s: refused, and the arrow does not shrink.
  run.frames(38);
  run.press("inventory/left_arw");
  run.frames(10);
  EXPECT_EQ(run.node("inventory/left_arw")->local_scale(), scale);
  run.release("inventory/left_arw");
  EXPECT_TRUE(run.active("Bg2"));
  // Once the lock is over, the same arrow turns the room.
  run.wait(0.2f);
  run.tap("inventory/left_arw");
  EXPECT_TRUE(run.active("Bg1"));
}

TEST(Rooms, SeenTrueMarksAndSavesOncePerNumberTheFirstTimeOnly) {
  DataFolder data;
  InRoom run(data);
  int before = run.storage.writes;
  run.turn("inventory/right_arw");
  EXPECT_TRUE(run.global().seen_arr[4]);
  EXPECT_TRUE(run.global().seen_arr[9]);
  EXPECT_EQ(run.storage.writes - before, 2);
  auto d = decode_save(run.storage.read("hollow_lodge_run.txt").value());
  ASSERT_TRUE(d);
  EXPECT_TRUE(d.value().seen_arr[4] && d.value().seen_arr[9]);
  // A second visit marks nothing again and saves nothing.
  run.global().seen_arr[4] = false;
  run.turn("inventory/left_arw");
  before = run.storage.writes;
  run.turn("inventory/right_arw");
  EXPECT_FALSE(run.global().seen_arr[4]);
  EXPECT_EQ(run.storage.writes, before);
}

TEST(Rooms, AReleaseWhileTheGateIsClosedKeepsTheLatch) {
  DataFolder data;
  InRoom run(data);
  run.global().mouse_enabled = false;
  run.tap("inventory/right_arw");  // refused: the gate is closed
  run.global().mouse_enabled = true;
  run.press("inventory/right_arw");
  run.global().mouse_enabled = false;
  run.release("inventory/right_arw");  // refused: latch stays pressed
  EXPECT_TRUE(run.active("Bg1"));
  EXPECT_EQ(run.world->shared<Bgmove::Shared>().bgmove_enable, 1);
  run.global().mouse_enabled = true;
  // The next press on any arrow is refused and does not shrink it...
  Vec3 scale = run.node("inventory/jmp3")->local_scale();
  run.press("inventory/jmp3");
  run.frames(10);
  EXPECT_EQ(run.node("inventory/jmp3")->local_scale(), scale);
  // ...and its release, with the gate open, turns the room.
  run.release("inventory/jmp3");
  EXPECT_TRUE(run.active("Bg3"));
}

// A jump node whose name holds no number, or one for a room the scene lacks, is a content
// error: the room stays shown and the pointer keeps working.
TEST(Rooms, ABrokenJumpLeavesTheRoomAndTheInputAsTheyWere) {
  for (const char* name : {"jmpx", "jmp9"}) {
    SCOPED_TRACE(name);
    DataFolder data;
    InRoom run(data);
    Node& jump = run.world->instantiate(*run.node("inventory/jmp3"), run.node("inventory"));
    jump.set_name(name);
    jump.set_local_position({0, -2, 0});
    run.log.clear();
    run.tap(std::string("inventory/") + name);
    EXPECT_EQ(std::count_if(run.log.lines().begin(), run.log.lines().end(),
                            [](auto& l) { return l.level == LogLevel::error; }),
              1);
    EXPECT_TRUE(run.active("Bg1"));
    EXPECT_TRUE(run.global().mouse_enabled);
    run.turn("inventory/right_arw");
    EXPECT_TRUE(run.active("Bg2"));
  }
}

TEST(Rooms, ArrowsIgnoreThePointerWhileTheMenuIsOpen) {
  DataFolder data;
  InRoom run(data);
  run.global().menu_open = true;
  run.tap("inventory/right_arw");
  run.wait(0.8f);
  EXPECT_TRUE(run.active("Bg1"));
  EXPECT_EQ(run.world->shared<Bgmove::Shared>().bgmove_enable, 0);
}

TEST(Rooms, TheOverlayShowsTheBackgroundsClues) {
  DataFolder data;
  InRoom run(data);
  run.turn("inventory/right_arw");
  EXPECT_TRUE(run.active("testing_mc"));
  EXPECT_EQ(run.node("testing_mc/clue")->text()->text, "Hint Showing-4,9");
  EXPECT_FALSE(run.active("testing_mc/view"));
}

}  // namespace
}  // namespace lodge
