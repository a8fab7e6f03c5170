#include <gtest/gtest.h>

#include "items_run.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::ItemRun;

// Every box stands at its place: the newest at 0, each older one a pitch lower.
void expect_settled(ItemRun& run) {
  Node* strip = run.node("inventory/Boxes");
  std::vector<Node*> boxes;
  for (std::size_t i = 0; i < strip->child_count(); ++i)
    if (!strip->child(i)->marked_for_destroy()) boxes.push_back(strip->child(i));
  for (std::size_t i = 0; i < boxes.size(); ++i)
    EXPECT_NEAR(boxes[i]->local_position().y, -1.21f * static_cast<float>(boxes.size() - 1 - i),
                1e-4)
        << "box " << i << " of " << boxes.size();
  EXPECT_EQ(run.shown(), run.global().inv_arr);
}

TEST(BoxAdd, RemovalsWhoseSlidesOverlapStillCloseTheGap) {
  DataFolder data;
  ItemRun run(data, [](Global& g) { g.inv_arr = {0, 0, 0, 0, 5, 7, 9}; });
  Global& g = run.global();
  g.iobj_remove_fun(9);
  run.frames(6);  // the first slide is a third of the way
  g.iobj_remove_fun(7);
  run.frames(3);
  g.iobj_remove_fun(5);
  run.wait(0.5f);
  expect_settled(run);
}

TEST(BoxAdd, ARemovalDuringAnArrivalLeavesEveryBoxInPlace) {
  DataFolder data;
  ItemRun run(data, [](Global& g) { g.inv_arr = {0, 0, 0, 0, 5}; });
  run.press("Bg1/obj7");
  run.release_here();
  run.frames(5);  // the boxes are sliding down to make room
  run.global().iobj_remove_fun(5);
  run.wait(1.2f);
  expect_settled(run);
  EXPECT_EQ(run.global().inv_arr, (std::vector<int>{0, 0, 0, 0, 7}));
}

TEST(BoxAdd, AnUnknownNumberInTheSaveKeepsItsPlaceInTheStrip) {
  DataFolder data;
  ItemRun run(data, [](Global& g) { g.inv_arr = {0, 0, 0, 0, 200, 7}; });
  Node* strip = run.node("inventory/Boxes");
  EXPECT_EQ(strip->child_count(), 6u);
  EXPECT_EQ(run.error_lines_naming("\"200\""), 1);
  run.global().iobj_remove_fun(7);
  run.wait(0.4f);
  EXPECT_EQ(strip->child_count(), 5u);
  EXPECT_EQ(run.picture(7), nullptr);
  EXPECT_EQ(run.shown(), (std::vector<int>{0, 0, 0, 0}));  // the fifth box shows nothing
}

}  // namespace
}  // namespace lodge
