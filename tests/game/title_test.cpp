#include <gtest/gtest.h>

#include "game_harness.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::GameRun;

void make_save(const DataFolder& data) {
  GameRun first(data.path);
  first.global().obj_arr[7] = true;
  first.global().inv_arr.push_back(7);
  first.global().SaveGame();
}

TEST(Title, WithoutASaveNewGameGoesStraightToTheInstructions) {
  DataFolder data;
  GameRun run(data.path);
  run.tap("Title/Play_Page/NewGame");
  EXPECT_FALSE(run.active("Title/Play_Page/Alert"));
  EXPECT_TRUE(run.active("Title/inst"));
  EXPECT_FALSE(run.active("Title/Play_Page"));
}

TEST(Title, WithASaveTheAlertComesFirstAndOnlyOnce) {
  DataFolder data;
  make_save(data);
  {
    GameRun run(data.path);
    run.tap("Title/Play_Page/NewGame");
    EXPECT_TRUE(run.active("Title/Play_Page/Alert"));
    EXPECT_FALSE(run.active("Title/inst"));
    run.tap("Title/Play_Page/Alert/Yes");
    EXPECT_TRUE(run.active("Title/inst"));
  }
  GameRun run(data.path);
  run.tap("Title/Play_Page/NewGame");
  run.tap("Title/Play_Page/Alert/Cancel");
  EXPECT_FALSE(run.active("Title/Play_Page/Alert"));
  run.tap("Title/Play_Page/NewGame");
  EXPECT_FALSE(run.active("Title/Play_Page/Alert"));
  EXPECT_TRUE(run.active("Title/inst"));
}

TEST(Title, LeavingShowsTheGameAndStartsTheMusic) {
  DataFolder data;
  GameRun run(data.path);
  run.tap("Title/Play_Page/NewGame");
  run.tap("Title/inst/Play");
  run.frames(1);  // the strip builds when its behaviour starts, in the next frame
  EXPECT_FALSE(run.active("Title"));
  for (const char* path : {"Menu", "Bg1", "black", "inventory", "inventory/Boxes"})
    EXPECT_TRUE(run.active(path)) << path;
  EXPECT_EQ(run.audio.plays("music"), 1u);
  // Four empty boxes, newest on top, all showing the template's child 0.
  Node* strip = run.node("inventory/Boxes");
  ASSERT_EQ(strip->child_count(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    Node* box = strip->child(i);
    EXPECT_NEAR(box->local_position().y, -1.21f * static_cast<float>(3 - i), 1e-4);
    EXPECT_TRUE(box->find("0")->active_in_hierarchy());
    EXPECT_FALSE(box->find("1")->active_in_hierarchy());
  }
}

TEST(Title, NewGameDeletesTheSaveAndClearsProgress) {
  DataFolder data;
  make_save(data);
  GameRun run(data.path);
  ASSERT_TRUE(run.global().obj_arr[7]);
  run.tap("Title/Play_Page/NewGame");
  run.tap("Title/Play_Page/Alert/Yes");
  run.tap("Title/inst/Play");
  run.frames(1);
  EXPECT_TRUE(run.logged("Data reset complete!"));
  EXPECT_FALSE(run.storage.exists("hollow_lodge_run.txt"));
  EXPECT_FALSE(run.global().obj_arr[7]);
  EXPECT_EQ(run.global().inv_arr, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(run.node("inventory/Boxes")->child_count(), 4u);
}

TEST(Title, ResumeKeepsTheLoadedProgressAndRebuildsTheStrip) {
  DataFolder data;
  make_save(data);
  GameRun run(data.path);
  run.tap("Title/Play_Page/Resume");
  run.frames(1);
  EXPECT_TRUE(run.active("Bg1"));
  EXPECT_TRUE(run.global().obj_arr[7]);
  Node* strip = run.node("inventory/Boxes");
  ASSERT_EQ(strip->child_count(), 5u);
  EXPECT_TRUE(strip->child(4)->find("7")->active_in_hierarchy());
  EXPECT_NEAR(strip->child(4)->local_position().y, 0, 1e-5);
  EXPECT_TRUE(run.storage.exists("hollow_lodge_run.txt"));
}

TEST(Title, ScoreStaysWithinItsRange) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    DataFolder data;
    GameRun run(data.path, "rooms", seed);
    EXPECT_GE(run.global().Score, 5000);
    EXPECT_LE(run.global().Score, 14999);
  }
}

}  // namespace
}  // namespace lodge
