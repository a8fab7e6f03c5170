#include <gtest/gtest.h>

#include "items/object_collect.hpp"
#include "items/property.hpp"
#include "items_run.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::ItemRun;

// Steps until `done` holds; the number of frames that took, or -1 after `limit`.
template <class F>
int frames_until(ItemRun& run, F done, int limit = 600) {
  for (int n = 1; n <= limit; ++n) {
    run.frames(1);
    if (done()) return n;
  }
  return -1;
}

TEST(ObjectCollect, APickUpIsRecordedAtOnceAndTheBoxArrivesAfterTheFlight) {
  DataFolder data;
  ItemRun run(data);
  Global& g = run.global();
  const int saves = run.storage.writes;
  const Vec3 at = run.world_of(*run.node("Bg1/obj7"));
  run.press("Bg1/obj7");

  // Taken, listed and saved before the new box shows.
  EXPECT_TRUE(g.obj_arr[7]);
  EXPECT_EQ(g.inv_arr, (std::vector<int>{0, 0, 0, 0, 7}));
  EXPECT_EQ(run.storage.writes - saves, 1);
  EXPECT_TRUE(run.saved_flag(&SaveData::obj_arr, 7));
  EXPECT_EQ(run.saved()->inv_arr, g.inv_arr);
  EXPECT_EQ(run.shown(), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(g.tween_val, 7);
  EXPECT_FALSE(g.mouse_enabled);
  EXPECT_EQ(run.node("Bg1/obj7"), nullptr);
  EXPECT_TRUE(run.logged("objjj...True7False"));
  EXPECT_TRUE(run.logged("obj_click7"));
  EXPECT_EQ(run.audio.plays("take"), 1u);
  EXPECT_TRUE(run.active("tween_mc/7"));
  EXPECT_TRUE(run.active("tween_mc/effect"));
  EXPECT_TRUE(run.active("Box"));
  // The flight starts under the pointer.
  EXPECT_NEAR(run.node("tween_mc")->position().x, at.x, 0.05f);
  run.release_here();

  const int arrived = frames_until(run, [&] { return run.shown().size() == 5; });
  EXPECT_NEAR(arrived, 42 - 1, 1);  // 0.7 s after the press, one frame of which has passed
  EXPECT_EQ(run.shown(), (std::vector<int>{0, 0, 0, 0, 7}));
  EXPECT_FLOAT_EQ(run.picture(7)->parent()->local_position().y, 0);
  EXPECT_EQ(run.node("tween_mc")->local_position(), g.ibox_pos);
  EXPECT_FALSE(run.active("tween_mc/7"));
  EXPECT_FALSE(run.active("tween_mc/effect"));
  EXPECT_FALSE(run.active("Box"));
  EXPECT_FALSE(g.mouse_enabled);
  const int opened = frames_until(run, [&] { return g.mouse_enabled; });
  EXPECT_NEAR(arrived + opened, 60 - 1, 1);  // 1.0 s in all
  EXPECT_EQ(g.tween_val, 0);
}

TEST(ObjectCollect, ASecondPressIsIgnoredUntilTheLockEnds) {
  DataFolder data;
  ItemRun run(data);
  Global& g = run.global();
  run.press("Bg1/obj7");
  run.release_here();
  const int lock = frames_until(run, [&] { return g.mouse_enabled; });
  ASSERT_GT(lock, 0);

  DataFolder data2;
  ItemRun again(data2);
  Global& g2 = again.global();
  again.press("Bg1/obj7");
  again.release_here();
  again.frames(lock - 1);
  // This press is handled in the frame the lock ends, before the lock's call: refused.
  again.press("Bg1/obj9");
  EXPECT_FALSE(g2.obj_arr[9]);
  EXPECT_TRUE(g2.mouse_enabled);
  again.release_here();
  again.press("Bg1/obj9");
  EXPECT_TRUE(g2.obj_arr[9]);
  EXPECT_EQ(g2.inv_arr, (std::vector<int>{0, 0, 0, 0, 7, 9}));
}

TEST(ObjectCollect, PressesThatDoNothing) {
  DataFolder data;
  ItemRun run(data);
  Global& g = run.global();
  const int saves = run.storage.writes;
  g.menu_open = true;
  run.tap("Bg1/obj7");
  g.menu_open = false;
  g.mouse_enabled = false;
  run.tap("Bg1/obj7");
  g.mouse_enabled = true;
  g.tween_val = 3;  // something still flying
  run.tap("Bg1/obj7");
  g.tween_val = 0;
  EXPECT_FALSE(g.obj_arr[7]);
  EXPECT_TRUE(run.active("Bg1/obj7"));
  EXPECT_EQ(run.storage.writes, saves);
  // A node whose name holds no number is reported once, by path, and never collected.
  EXPECT_EQ(run.error_lines_naming("Bg1/objx"), 1);
  run.tap("Bg1/objx");
  EXPECT_EQ(g.inv_arr, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(g.mouse_enabled);
  EXPECT_EQ(g.tween_val, 0);
  // Without a strip to arrive in, nothing would ever open the input gate again.
  g.Boxes = nullptr;
  run.tap("Bg1/obj7");
  EXPECT_EQ(run.error_lines_naming("Bg1/obj7"), 1);
  EXPECT_FALSE(g.obj_arr[7]);
  EXPECT_TRUE(g.mouse_enabled);
  EXPECT_EQ(g.tween_val, 0);
}

TEST(ObjectCollect, ACollectedObjectIsGoneAtStartAndItsRemovalRuleRuns) {
  DataFolder data;
  ItemRun run(data, [](Global& g) {
    g.obj_arr[7] = true;
    g.inv_arr = {0, 0, 0, 0, 5};
  });
  EXPECT_EQ(run.node("Bg1/obj7"), nullptr);
  // Picking obj9 removes object 5 under "obj9": the condition already sees obj9 taken.
  run.press("Bg1/obj9");
  run.release_here();
  run.wait(0.9f);
  EXPECT_EQ(run.global().inv_arr, (std::vector<int>{0, 0, 0, 0, 5, 9}));
  run.wait(0.2f);
  EXPECT_EQ(run.global().inv_arr, (std::vector<int>{0, 0, 0, 0, 9}));
  run.wait(0.5f);
  EXPECT_EQ(run.shown(), (std::vector<int>{0, 0, 0, 0, 9}));
  EXPECT_EQ(run.saved()->inv_arr, (std::vector<int>{0, 0, 0, 0, 9}));
}

TEST(ObjectCollect, TheAppearEffectPlaysOnceAfterTwoPointSixSeconds) {
  DataFolder data;
  {
    ItemRun run(data);
    Global& g = run.global();
    Node* obj = run.node("Bg1/obj8");
    ASSERT_NE(obj, nullptr);
    EXPECT_FALSE(obj->active_self());
    EXPECT_TRUE(g.obj_eff_arr1[8]);
    EXPECT_TRUE(run.saved_flag(&SaveData::obj_eff_arr1, 8));
    EXPECT_TRUE(run.logged("obj_enab"));
    Node* flash = run.node("obj_coll_eff");
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->active_in_hierarchy());
    EXPECT_NEAR(flash->position().x, -3, 1e-4);
    EXPECT_NEAR(flash->position().y, 2.5, 1e-4);
    // The other effects leave their objects as the scene placed them.
    for (const char* other : {"Bg1/obj12", "Bg1/obj13", "Bg1/obj14"}) {
      EXPECT_TRUE(run.active(other)) << other;
      EXPECT_EQ(run.node(other)->local_scale(), (Vec3{1, 1, 1})) << other;
    }
    EXPECT_FALSE(g.obj_eff_arr1[12] || g.obj_eff_arr1[13] || g.obj_eff_arr1[14]);

    // Its start ran in the frame before this one: 2.6 s is 156 frames from there.
    run.frames(154);
    EXPECT_FALSE(obj->active_self());
    const int shown = frames_until(
        run, [&] { return obj->active_self(); }, 4);
    EXPECT_GE(shown, 1);
    EXPECT_EQ(obj->local_scale(), (Vec3{0, 0, 0}));
    run.frames(1);
    // From 30 % of its size, 0.4 alpha and half a unit up...
    EXPECT_GE(obj->local_scale().x, 0.6f);
    EXPECT_LT(obj->local_scale().x, 0.7f);
    EXPECT_FLOAT_EQ(obj->local_scale().z, 1);
    EXPECT_NEAR(obj->sprite()->alpha(), 0.4f, 0.06f);
    EXPECT_NEAR(obj->local_position().y, 3.0f, 0.05f);
    // ...back in place and opaque after 0.4 s, full size after 0.7 s.
    run.wait(0.4f);
    EXPECT_FLOAT_EQ(obj->sprite()->alpha(), 1);
    EXPECT_FLOAT_EQ(obj->local_position().y, 2.5f);
    EXPECT_LT(obj->local_scale().x, 2);
    run.wait(0.3f);
    EXPECT_EQ(obj->local_scale(), (Vec3{2, 2, 1}));
  }
  // Next time it is simply there.
  ItemRun again(data, [](Global&) {});
  EXPECT_TRUE(again.active("Bg1/obj8"));
  EXPECT_EQ(again.node("Bg1/obj8")->local_scale(), (Vec3{2, 2, 1}));
  EXPECT_EQ(again.node("obj_coll_eff"), nullptr);
  EXPECT_FALSE(again.logged("obj_enab"));
}

TEST(ObjectCollect, AnAppearCutShortByQuittingShowsPlainlyNextTime) {
  DataFolder data;
  {
    ItemRun run(data);
    run.wait(1.0f);
    EXPECT_FALSE(run.node("Bg1/obj8")->active_self());
  }
  ItemRun again(data, [](Global&) {});
  EXPECT_TRUE(again.active("Bg1/obj8"));
}

TEST(Property, RecordsThePlaceSizeAndOrderAtStart) {
  DataFolder data;
  ItemRun run(data);
  Node& tile = run.world->create_node("tile");
  tile.set_local_position({1.5f, -2, 7});
  tile.set_local_scale({0.5f, 2, 3});
  tile.add_sprite().sorting_order = 12;
  Property& p = tile.add<Property>();
  Node& bare = run.world->create_node("bare");
  Property& q = bare.add<Property>();
  q.sort_order = 4;
  run.frames(1);
  EXPECT_EQ(p.position, (Vec2{1.5f, -2}));
  EXPECT_EQ(p.scale, (Vec2{0.5f, 2}));
  EXPECT_EQ(p.sort_order, 12);
  EXPECT_EQ(q.sort_order, 4);  // no sprite: kept
  EXPECT_EQ(q.scale, (Vec2{1, 1}));
}

}  // namespace
}  // namespace lodge
