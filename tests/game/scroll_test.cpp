#include <gtest/gtest.h>

#include "game_harness.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::GameRun;

// Resumed with eight boxes: the strip (at world y 1.5, newest box on top) runs below the
// down marker at y -3.1; the up marker stands at 2.5.
struct LongStrip : GameRun {
  static const DataFolder& prepared(const DataFolder& d, std::vector<int> inv) {
    GameRun first(d.path);
    first.global().inv_arr = std::move(inv);
    first.global().SaveGame();
    return d;
  }
  LongStrip(const DataFolder& d, std::vector<int> inv) : GameRun(prepared(d, std::move(inv)).path) {
    tap("Title/Play_Page/Resume");
    frames(1);
  }
  float strip_y() { return node("inventory/Boxes")->local_position().y; }
};

TEST(Scroll, DownRaisesTheStripOneBoxAndLocksForPointSixSeconds) {
  DataFolder data;
  LongStrip run(data, {0, 0, 0, 0, 1, 2, 3, 4});
  Global& g = run.global();
  float y0 = run.strip_y();
  g.down_arw_fun();
  EXPECT_TRUE(run.logged("False"));  // the marker is not lower than the oldest box
  EXPECT_FALSE(g.i_box_move);
  g.down_arw_fun();  // within the lock: nothing
  run.wait(0.5f);
  EXPECT_NEAR(run.strip_y(), y0 + 1.21f, 1e-4);
  run.frames(4);  // 0.57 s: still locked
  g.down_arw_fun();
  run.wait(0.5f);
  EXPECT_NEAR(run.strip_y(), y0 + 1.21f, 1e-4);
  EXPECT_TRUE(g.i_box_move);
  EXPECT_FALSE(g.ibox_moving);
  // Up again: the newest box now stands above the up marker.
  g.up_arw_fun();
  run.wait(0.7f);
  EXPECT_NEAR(run.strip_y(), y0, 1e-4);
}

TEST(Scroll, AStripThatFitsBetweenTheMarkersDoesNotScroll) {
  DataFolder data;
  LongStrip run(data, {0, 0, 0, 0});
  float y0 = run.strip_y();
  run.global().down_arw_fun();
  run.global().up_arw_fun();
  run.wait(0.7f);
  EXPECT_FLOAT_EQ(run.strip_y(), y0);
  EXPECT_EQ(run.count("True"), 2u);
}

}  // namespace
}  // namespace lodge
