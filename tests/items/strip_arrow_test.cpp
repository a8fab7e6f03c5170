#include <gtest/gtest.h>

#include <vector>

#include "../game/game_harness.hpp"
#include "engine/components.hpp"
#include "items/box_add.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::GameRun;

// The rooms scene's strip stands at world y 1.5, a box every 1.21 below, newest on top; the
// up arrow at 2.5 dims to 0.35, the down arrow at -3.1 to 0.25. The four empty boxes always
// come below the objects, so the fifth place (y -3.34, under the down arrow) holds one of them
// while fewer than five objects are held.
struct Case {
  const char* what;
  std::vector<int> inv;
  int steps_down;
  bool up_lit, down_lit;
};

TEST(StripArrow, AnArrowIsLitOnlyWhileAnObjectLiesBeyondIt) {
  const Case cases[] = {
      {"one object: only empty boxes lie beyond either arrow", {0, 0, 0, 0, 1}, 0, false, false},
      {"five objects: the oldest lies below the window",
       {0, 0, 0, 0, 1, 2, 3, 4, 5},
       0,
       false,
       true},
      {"scrolled one box: the newest lies above, empty boxes below",
       {0, 0, 0, 0, 1, 2, 3, 4, 5},
       1,
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataFolder data;
    {
      GameRun first(data.path);
      first.global().inv_arr = c.inv;
      first.global().SaveGame();
    }
    GameRun run(data.path);
    run.tap("Title/Play_Page/Resume");
    run.frames(1);
    for (int i = 0; i < c.steps_down; ++i) {
      run.global().down_arw_fun();
      run.wait(0.7f);
    }
    run.frames(1);
    EXPECT_FLOAT_EQ(run.node("inventory/i_btn/ipanel_up")->sprite()->alpha(), c.up_lit ? 1 : 0.35f);
    EXPECT_FLOAT_EQ(run.node("inventory/i_btn/ipanel_down")->sprite()->alpha(),
                    c.down_lit ? 1 : 0.25f);
  }
}

// The boxes change under the arrows: an object taken puts the oldest of five below the window,
// lighting the down arrow; a use takes that box away again and the rest close up, so it dims.
TEST(StripArrow, AnArrowFollowsTheBoxesAsObjectsComeAndGo) {
  DataFolder data;
  {
    GameRun first(data.path);
    first.global().inv_arr = {0, 0, 0, 0, 1, 2, 3, 4};
    first.global().SaveGame();
  }
  GameRun run(data.path);
  run.tap("Title/Play_Page/Resume");
  run.frames(1);
  const Sprite* down = run.node("inventory/i_btn/ipanel_down")->sprite();
  ASSERT_FLOAT_EQ(down->alpha(), 0.25f);
  run.global().inv_arr.push_back(5);
  run.global().box_add->add_btn1();
  run.wait(1.5f);
  EXPECT_FLOAT_EQ(down->alpha(), 1);
  run.global().iobj_remove_fun(1);
  run.wait(0.7f);
  EXPECT_FLOAT_EQ(down->alpha(), 0.25f);
}

}  // namespace
}  // namespace lodge
