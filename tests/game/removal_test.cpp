#include <gtest/gtest.h>

#include "game_harness.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::GameRun;

// Resumed with objects 5, 7 and 9 in the strip (and door 3 open).
struct WithObjects : GameRun {
  static const DataFolder& prepared(const DataFolder& d) {
    GameRun first(d.path);
    first.global().inv_arr = {0, 0, 0, 0, 5, 7, 9};
    first.global().door_arr[3] = true;
    first.global().SaveGame();
    return d;
  }
  explicit WithObjects(const DataFolder& d) : GameRun(prepared(d).path) {
    tap("Title/Play_Page/Resume");
    frames(1);
  }
};

TEST(Removal, ConditionStringsAndTheirLogLines) {
  DataFolder data;
  WithObjects run(data);
  Global& g = run.global();
  g.obj_arr[5] = true;
  g.seen_arr[12] = true;
  struct Case {
    std::string cond;
    bool holds;
  };
  const Case cases[] = {
      {"obj5", true},         {"door3,obj5", true}, {"door3,obj6", false},
      {"seen12,door3", true}, {"door3,", false},    {"code5", false},
      {"objseen6", false},    {"x5", false},        {"obj5,door3,seen12", true},
  };
  for (const Case& c : cases) EXPECT_EQ(g.conditions_hold(c.cond), c.holds) << c.cond;

  run.log.clear();
  EXPECT_FALSE(g.conditions_hold("door3,obj6"));
  std::vector<std::string> lines;
  for (auto& l : run.log.lines()) lines.push_back(l.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"3...remove....2....door3", "door3...0...true...3",
                                             "obj6...1...true...6"}));
}

TEST(Removal, BrokenConditionStringsAreContentErrors) {
  DataFolder data;
  WithObjects run(data);
  for (const char* cond : {"obj", "obj5,door", "obj55,door3x4", "obj999"}) {
    run.log.clear();
    EXPECT_FALSE(run.global().conditions_hold(cond)) << cond;
  }
  // Numbers are counted over the whole text: an item with two runs shifts the rest.
  run.global().obj_arr[5] = true;
  EXPECT_TRUE(run.global().conditions_hold("door3x4"));
  EXPECT_FALSE(run.global().conditions_hold("door3x4,obj5"));  // obj5 reads the run "4"
}

TEST(Removal, ConditionalRemovalWaitsOneSecond) {
  for (const char* cond : {"", "0", "door3"}) {
    DataFolder data;
    WithObjects run(data);
    int saves = run.storage.writes;
    run.global().iobj_remove_conditions(cond, 7);
    run.frames(59);
    EXPECT_EQ(run.global().inv_arr.size(), 7u) << cond;
    run.frames(2);
    EXPECT_EQ(run.global().inv_arr, (std::vector<int>{0, 0, 0, 0, 5, 9})) << cond;
    EXPECT_EQ(run.storage.writes - saves, 1);
    EXPECT_EQ(run.audio.plays("remove"), 1u);
    run.frames(1);  // the box is gone at the end of that frame
    EXPECT_EQ(run.shown(), (std::vector<int>{0, 0, 0, 0, 5, 9}));
  }
  DataFolder data;
  WithObjects run(data);
  run.global().iobj_remove_conditions("door4", 7);
  run.wait(1.5f);
  EXPECT_EQ(run.global().inv_arr.size(), 7u);
}

TEST(Removal, TwoRemovalsWithinTheWindowBothHappen) {
  DataFolder data;
  WithObjects run(data);
  run.global().iobj_remove_conditions("", 5);
  run.frames(10);
  run.global().iobj_remove_conditions("", 9);
  run.wait(1.5f);
  EXPECT_EQ(run.global().inv_arr, (std::vector<int>{0, 0, 0, 0, 7}));
  EXPECT_FALSE(run.logged("inventry obj remove problem....9"));
  EXPECT_EQ(run.shown(), (std::vector<int>{0, 0, 0, 0, 7}));
}

TEST(Removal, RemovingAtOnceClosesTheGapFromBelow) {
  DataFolder data;
  WithObjects run(data);
  Node* strip = run.node("inventory/Boxes");
  // Object 7 is the middle one of three; boxes from the top: 9, 7, 5, 0, 0, 0, 0.
  Node* newest = strip->child(6);
  Node* oldest = strip->child(0);
  float newest_y = newest->local_position().y, oldest_y = oldest->local_position().y;
  run.global().iobj_remove_fun(7);
  EXPECT_EQ(strip->child_count(), 7u);  // the box goes at the end of the frame
  run.wait(0.4f);
  EXPECT_EQ(strip->child_count(), 6u);
  EXPECT_FLOAT_EQ(newest->local_position().y, newest_y);
  EXPECT_NEAR(oldest->local_position().y, oldest_y + 1.21f, 1e-4);
  EXPECT_EQ(run.shown(), (std::vector<int>{0, 0, 0, 0, 5, 9}));
}

TEST(Removal, TwoRemovalsInOneFrameTakeTheRightBoxes) {
  DataFolder data;
  WithObjects run(data);
  run.global().iobj_remove_fun(5);
  run.global().iobj_remove_fun(9);  // same frame: box 5 is still a child until it ends
  run.wait(0.4f);
  EXPECT_EQ(run.global().inv_arr, (std::vector<int>{0, 0, 0, 0, 7}));
  EXPECT_EQ(run.shown(), (std::vector<int>{0, 0, 0, 0, 7}));
}

TEST(Removal, AnObjectNotHeldIsAnErrorWithNoSoundOrSave) {
  DataFolder data;
  WithObjects run(data);
  int saves = run.storage.writes;
  run.global().iobj_remove_fun(42);
  EXPECT_TRUE(run.logged("inventry obj remove problem....42"));
  EXPECT_EQ(run.storage.writes, saves);
  EXPECT_EQ(run.audio.plays("remove"), 0u);
}

TEST(Removal, AnObjectHeldTwiceLosesItsOldestEntry) {
  DataFolder data;
  WithObjects run(data);
  run.global().inv_arr = {0, 0, 0, 0, 5, 7, 9};
  run.global().inv_arr[4] = 9;  // 9 twice: the older at index 4
  run.global().iobj_remove_fun(9);
  EXPECT_EQ(run.global().inv_arr, (std::vector<int>{0, 0, 0, 0, 7, 9}));
}

TEST(Removal, TheOverlayInAZoomView) {
  DataFolder data;
  WithObjects run(data);
  run.global().zoom = true;
  run.global().test_fun("12", true, 7, 3);
  EXPECT_TRUE(run.active("testing_mc/view"));
  EXPECT_EQ(run.node("testing_mc/zoom")->text()->text, "Zoom-12");
  EXPECT_EQ(run.node("testing_mc/clue")->text()->text, "Clue-True");
  EXPECT_EQ(run.node("testing_mc/i_remove")->text()->text, "Remove-7");
  EXPECT_EQ(run.node("testing_mc/hint")->text()->text, "Hint-3");
  run.global().testing = false;
  run.global().test_fun("12", true, 7, 3);
  EXPECT_FALSE(run.active("testing_mc"));
}

}  // namespace
}  // namespace lodge
