#include <gtest/gtest.h>

#include "items/hit_script.hpp"
#include "items_run.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::ItemRun;

bool picture_shown(ItemRun& run, const std::string& path) {
  Node* n = run.node(path);
  return n && n->sprite() && n->sprite()->enabled;
}

TEST(HitScript, APendingSingleHitBoardIsATaggedTrigger) {
  DataFolder data;
  ItemRun run(data);
  Node* board = run.node("Bg1/board7");
  EXPECT_TRUE(run.active("Bg1/board7/panel"));
  EXPECT_FALSE(run.active("Bg1/board7/object"));
  EXPECT_FALSE(picture_shown(run, "Bg1/board7/panel/7"));
  EXPECT_EQ(board->tag(), "Finish");
  ASSERT_NE(board->collider(), nullptr);
  EXPECT_TRUE(board->collider()->trigger);
  EXPECT_TRUE(board->collider()->enabled());
  EXPECT_TRUE(run.active("Bg1/lamp_off"));
  // A board the scene gave no collider takes its picture's.
  Node* bare = run.node("Bg1/board5");
  ASSERT_NE(bare->collider(), nullptr);
  EXPECT_EQ(bare->collider()->size, (Vec2{1.5f, 1.5f}));
  EXPECT_TRUE(bare->collider()->trigger);
  EXPECT_EQ(bare->get<HitScript>()->Board_val, 5);
}

// A locked door is dropped onto, never tapped; tapped while shut (or given the wrong object) it
// still answers: its panel shakes, the refusal's sound plays and its caption shows for a moment.
// Open, or under the menu, a tap gets nothing, and leaving the room takes the caption with it.
TEST(HitScript, ALockedBoardAnswersATapOrAWrongDropWithARattleAndItsCaption) {
  DataFolder data;
  ItemRun run(data);
  const Vec3 home = run.node("Bg1/board7/panel")->local_position();
  run.tap("Bg1/board7");
  EXPECT_EQ(run.audio.plays("wrong"), 1u);
  ASSERT_TRUE(run.active("caption"));
  EXPECT_EQ(run.node("caption/text")->text()->text, "Locked.");
  run.wait(0.1f);
  EXPECT_NE(run.node("Bg1/board7/panel")->local_position(), home);
  run.wait(0.4f);
  EXPECT_EQ(run.node("Bg1/board7/panel")->local_position(), home);
  run.wait(2.2f);
  EXPECT_FALSE(run.active("caption"));
  // Under the open menu the room takes no tap.
  run.global().menu_open = true;
  run.tap("Bg1/board7");
  EXPECT_EQ(run.audio.plays("wrong"), 1u);
  run.global().menu_open = false;
  run.tap("Bg1/board7");
  EXPECT_TRUE(run.active("caption"));
  run.node("Bg1")->set_active(false);
  EXPECT_FALSE(run.active("caption"));
  run.node("Bg1")->set_active(true);

  // The wrong object dropped on it gets the same answer where the player looks, with the
  // drop's one refusal sound.
  DataFolder wrong_key;
  ItemRun dropped(wrong_key, [](Global& g) {
    g.inv_arr = {0, 0, 0, 0, 8};
    g.obj_arr[8] = true;
  });
  dropped.drag_item(8, "Bg1/board7");
  EXPECT_FALSE(dropped.global().hit_arr[7]);
  EXPECT_EQ(dropped.audio.plays("wrong"), 1u);
  ASSERT_TRUE(dropped.active("caption"));
  EXPECT_EQ(dropped.node("caption/text")->text()->text, "Locked.");
  dropped.wait(0.1f);
  EXPECT_NE(dropped.node("Bg1/board7/panel")->local_position(), home);

  DataFolder opened;
  ItemRun after(opened, [](Global& g) { g.hit_arr[7] = true; });
  after.node("Bg1/board7")->collider()->set_enabled(true);  // even where a tap could reach it
  after.tap("Bg1/board7");
  EXPECT_EQ(after.audio.plays("wrong"), 0u);
  EXPECT_FALSE(after.active("caption"));
}

// Scenery that answers a tap says its word with the plain pick sound: no refusal, nothing moves,
// and it keeps to the same reach as a lock (not under the menu).
TEST(HitScript, SceneryThatLooksUsableAnswersATapWithItsCaptionAndNoRefusal) {
  DataFolder data;
  ItemRun run(data);
  const Vec3 home = run.node("Bg1/trophy")->local_position();
  run.tap("Bg1/trophy");
  ASSERT_TRUE(run.active("caption"));
  EXPECT_EQ(run.node("caption/text")->text()->text, "Just a trophy.");
  EXPECT_EQ(run.audio.plays("wrong"), 0u);
  EXPECT_EQ(run.audio.plays("tock"), 1u);
  run.wait(0.2f);
  EXPECT_EQ(run.node("Bg1/trophy")->local_position(), home);
  run.wait(2.4f);
  EXPECT_FALSE(run.active("caption"));
  run.global().menu_open = true;
  run.tap("Bg1/trophy");
  EXPECT_FALSE(run.active("caption"));
}

TEST(HitScript, AFinishedBoardComesBackFinished) {
  DataFolder data;
  ItemRun run(data, [](Global& g) {
    g.hit_arr[7] = true;
    g.hit_arr[3] = true;
  });
  EXPECT_FALSE(run.active("Bg1/board7/panel"));
  EXPECT_TRUE(run.active("Bg1/board7/object"));
  EXPECT_FALSE(run.node("Bg1/board7")->collider()->enabled());
  EXPECT_FALSE(run.active("Bg1/lamp_off"));
  EXPECT_TRUE(run.active("Bg1/lamp_on"));
  // A board whose panel stays shows it once finished.
  EXPECT_TRUE(run.active("Bg1/board3/panel"));
  EXPECT_TRUE(run.active("Bg1/board3/object"));
}

TEST(HitScript, AMultiSlotBoardRestoresEachSlot) {
  DataFolder data;
  ItemRun run(data, [](Global& g) {
    g.hit_arr[31] = true;
    g.hit_arr[20] = g.hit_arr[21] = g.hit_arr[22] = true;
  });
  run.show_bg(2);
  // Partly filled: the filled slot shows and is no drop zone; the empty ones are.
  EXPECT_TRUE(picture_shown(run, "Bg2/board30/panel/31"));
  Node* filled = run.node("Bg2/board30/panel/31");
  EXPECT_FALSE(filled->collider()->enabled());
  EXPECT_EQ(filled->collider()->size, (Vec2{0.3f, 0.3f}));  // its own, kept
  for (const char* path : {"Bg2/board30/panel/30", "Bg2/board30/panel/32"}) {
    Node* s = run.node(path);
    EXPECT_FALSE(picture_shown(run, path)) << path;
    EXPECT_EQ(s->tag(), "Finish") << path;
    ASSERT_NE(s->collider(), nullptr) << path;
    EXPECT_EQ(s->collider()->size, (Vec2{0.05f, 0.05f})) << path;
    EXPECT_EQ(s->collider()->offset, (Vec2{0, 0})) << path;
    EXPECT_TRUE(s->collider()->trigger && s->collider()->enabled()) << path;
  }
  EXPECT_TRUE(run.active("Bg2/board30/panel"));
  EXPECT_FALSE(run.active("Bg2/board30/object"));
  // All filled: finished.
  EXPECT_FALSE(run.active("Bg2/board20/panel"));
  EXPECT_TRUE(run.active("Bg2/board20/object"));
  EXPECT_FALSE(run.node("Bg2/board20")->collider()->enabled());
}

TEST(HitScript, ContentErrorsStopTheSetUpWithOneLineNamingTheBoard) {
  DataFolder data;
  ItemRun run(data);
  run.show_bg(2);
  // A slot missing: nothing is set up, not even the slots that are there.
  EXPECT_EQ(run.error_lines_naming("Bg2/board70"), 1);
  EXPECT_EQ(run.node("Bg2/board70/panel/70")->tag(), "");
  EXPECT_EQ(run.node("Bg2/board70/panel/70")->collider(), nullptr);
  // A hit number outside the flags.
  EXPECT_EQ(run.error_lines_naming("Bg2/board80"), 1);
  EXPECT_TRUE(run.logged("Bg2/board80: hit number 120 is outside 0 to 104"));
  EXPECT_EQ(run.node("Bg2/board80")->tag(), "");

  // No number after the first five characters and no Board_val.
  Node& nameless = run.world->create_node("boardx", run.node("Bg2"));
  run.world->create_node("object", &nameless).set_active(false);
  nameless.add<HitScript>();
  // An empty hit list starts finished.
  Node& empty = run.world->create_node("board90", run.node("Bg2"));
  run.world->create_node("object", &empty).set_active(false);
  empty.add<HitScript>();
  run.frames(1);
  EXPECT_EQ(run.error_lines_naming("Bg2/boardx"), 1);
  EXPECT_FALSE(run.active("Bg2/boardx/object"));
  EXPECT_TRUE(run.active("Bg2/board90/object"));
  EXPECT_EQ(empty.get<HitScript>()->Board_val, 90);
  // The keys carry their numbers in the scene.
  run.show_bg(3);
  EXPECT_EQ(run.node("Bg3/key_hit1")->tag(), "Finish");
  EXPECT_EQ(run.error_lines_naming("key_hit"), 0);
}

TEST(HitScript, ALookOfATargetElsewhereCatchesUpWithTheFlagsWhenItShowsAgain) {
  DataFolder data;
  ItemRun run(data);
  // The room's look of the lock on board 7, as a room shows what a view's lock did.
  Node& look = run.world->create_node("lock_look", run.node("Bg2"));
  run.world->create_node("panel", &look);
  run.world->create_node("object", &look).set_active(false);
  HitScript& hs = look.add<HitScript>();
  hs.hit_arr = {7};
  hs.Board_val = 7;
  run.show_bg(2);
  EXPECT_TRUE(run.active("Bg2/lock_look/panel"));
  EXPECT_FALSE(run.active("Bg2/lock_look/object"));

  run.global().hit_arr[7] = true;
  run.frames(1);
  EXPECT_FALSE(run.active("Bg2/lock_look/object"));  // still hidden: it moves only as it shows
  run.show_bg(1);
  run.show_bg(2);
  EXPECT_FALSE(run.active("Bg2/lock_look/panel"));
  EXPECT_TRUE(run.active("Bg2/lock_look/object"));

  // A target that takes drops is left to the drop rules, whatever the flags say meanwhile.
  run.global().hit_arr[20] = run.global().hit_arr[21] = run.global().hit_arr[22] = true;
  run.show_bg(1);
  run.show_bg(2);
  EXPECT_TRUE(run.active("Bg2/board20/panel"));
  EXPECT_FALSE(run.active("Bg2/board20/object"));
}

TEST(HitScript, AMultiSlotLookLeavesPressesToTheRoomBehindIt) {
  DataFolder data;
  ItemRun run(data);
  // A hotspot, and in front of it the room's look of the grate's three log places.
  Node& hotspot = run.world->create_node("hs_hearth", run.node("Bg2"));
  hotspot.add_collider().size = {4, 4};
  Node& look = run.world->create_node("logs_look", run.node("Bg2"));
  Node& panel = run.world->create_node("panel", &look);
  for (const char* n : {"20", "21", "22"}) run.world->create_node(n, &panel);
  run.world->create_node("object", &look).set_active(false);
  HitScript& hs = look.add<HitScript>();
  hs.hit_arr = {20, 21, 22};
  hs.Board_val = 20;
  run.show_bg(2);
  EXPECT_TRUE(run.active("Bg2/logs_look/panel"));
  const Vec2 at = run.node("Bg2/logs_look/panel/21")->position().xy();
  EXPECT_EQ(run.node("Bg2/logs_look/panel/21")->collider(), nullptr);
  // A mouse on the place and a finger's press beside it both reach the hotspot.
  for (float margin : {0.0f, 0.3f}) {
    BoxCollider* c = run.world->collider_at(at + Vec2{margin * 0.5f, 0}, margin);
    ASSERT_NE(c, nullptr) << margin;
    EXPECT_EQ(&c->node(), &hotspot) << margin;
  }
}

TEST(HitScript, HideShowAndTheDelayedReveal) {
  DataFolder data;
  ItemRun run(data);
  HitScript* hs = run.node("Bg1/board7")->get<HitScript>();
  hs->hide_show_fun(0.5f);
  hs->object_mc_visible_fun(0.25f);
  run.frames(14);
  EXPECT_FALSE(run.active("Bg1/board7/object"));
  run.frames(2);
  EXPECT_TRUE(run.active("Bg1/board7/object"));
  EXPECT_TRUE(run.active("Bg1/lamp_off"));
  run.frames(15);
  EXPECT_FALSE(run.active("Bg1/lamp_off"));
  EXPECT_TRUE(run.active("Bg1/lamp_on"));
}

TEST(HitScript, TheSlideInStartsOnePictureAwayAndBounces) {
  struct Case {
    HitScript::MyEnum type;
    Vec2 start;
  };
  const Case cases[] = {{HitScript::MyEnum::Top, {0, 0.4f}},
                        {HitScript::MyEnum::Bottom, {0, -0.4f}},
                        {HitScript::MyEnum::Left, {-0.4f, 0}},
                        {HitScript::MyEnum::Right, {0.4f, 0}}};
  for (const Case& c : cases) {
    DataFolder data;
    ItemRun run(data);
    run.show_bg(2);
    HitScript* hs = run.node("Bg2/board20")->get<HitScript>();
    Node* slot = run.node("Bg2/board20/panel/21");
    hs->hit_obj_anim(*slot, c.type);
    run.frames(1);
    const Vec3 p = slot->local_position();
    EXPECT_NEAR(p.x, c.start.x, 0.06f) << static_cast<int>(c.type);
    EXPECT_NEAR(p.y, c.start.y, 0.06f) << static_cast<int>(c.type);
    auto& sh = run.world->shared<HitScript::Shared>();
    EXPECT_FLOAT_EQ(c.start.x != 0 ? sh.hit_move_disX : sh.hit_move_disY,
                    c.start.x != 0 ? c.start.x : c.start.y);
    run.frames(17);  // 0.3 s
    EXPECT_EQ(slot->local_position(), (Vec3{0, 0, 0}));
    run.frames(6);  // 0.1 s more: grown
    EXPECT_NEAR(slot->local_scale().x, 1.15f, 1e-4);
    EXPECT_FLOAT_EQ(slot->local_scale().z, 1);
    run.frames(6);
    EXPECT_EQ(slot->local_scale(), (Vec3{1, 1, 1}));
  }
  DataFolder data;
  ItemRun run(data);
  run.show_bg(2);
  Node* slot = run.node("Bg2/board20/panel/21");
  run.node("Bg2/board20")->get<HitScript>()->hit_obj_anim(*slot, HitScript::MyEnum::None);
  run.frames(1);
  EXPECT_EQ(slot->local_position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(run.world->tweens().count(), 0u);
  EXPECT_TRUE(run.logged("hittt....type...None"));
}

}  // namespace
}  // namespace lodge
