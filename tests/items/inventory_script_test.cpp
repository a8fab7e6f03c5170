#include <gtest/gtest.h>

#include <functional>

#include "game/custom_script.hpp"
#include "items/hit_script.hpp"
#include "items/inventory_script.hpp"
#include "items_run.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::ItemRun;

ItemRun::Prepare holding(std::vector<int> objects) {
  return [objects](Global& g) {
    g.inv_arr = {0, 0, 0, 0};
    for (int n : objects) {
      g.inv_arr.push_back(n);
      g.obj_arr[static_cast<std::size_t>(n)] = true;
    }
  };
}

const Vec3 kInBox{0, 0, 0};
const Vec3 kParked{5000, 5000, 1000};

bool picture_shown(ItemRun& run, std::string_view path) {
  Node* n = run.node(path);
  return n && n->sprite() && n->sprite()->enabled;
}

template <class F>
int frames_until(ItemRun& run, F done, int limit = 900) {
  for (int n = 1; n <= limit; ++n) {
    run.frames(1);
    if (done()) return n;
  }
  return -1;
}

TEST(InventoryScript, ASingleHitBoardTakesOnlyItsObject) {
  DataFolder data;
  ItemRun run(data, holding({5, 7}));
  Global& g = run.global();
  int saves = run.storage.writes;

  run.drag_item(5, "Bg1/board7");
  EXPECT_TRUE(run.logged("hit...False"));
  EXPECT_EQ(run.picture(5)->local_position(), kInBox);
  EXPECT_FALSE(g.hit_arr[5] || g.hit_arr[7]);
  EXPECT_EQ(run.storage.writes, saves);
  // The target's refusal is seen and heard: the picture shakes in its box and settles there.
  EXPECT_EQ(run.audio.plays("wrong"), 1u);
  run.frames(6);
  EXPECT_NE(run.picture(5)->local_position(), kInBox);
  run.wait(0.4f);
  EXPECT_EQ(run.picture(5)->local_position(), kInBox);
  // Dropped on no target at all: back in its box too, with nothing refused to tell.
  run.drag(run.world_of(*run.picture(5)), {-1.5f, 0.5f, 0});
  EXPECT_EQ(run.picture(5)->local_position(), kInBox);
  EXPECT_EQ(run.audio.plays("wrong"), 1u);

  run.drag_item(7, "Bg1/board7");
  EXPECT_TRUE(run.logged("hit_node...board7"));
  EXPECT_TRUE(run.logged("singlehit...drag_val..7hit_val..0board_name......Scene"));
  EXPECT_TRUE(run.logged("hit...True"));
  EXPECT_TRUE(g.hit_arr[7]);
  EXPECT_TRUE(g.seen_arr[33]);
  EXPECT_TRUE(picture_shown(run, "Bg1/board7/panel/7"));
  EXPECT_FALSE(run.node("Bg1/board7")->collider()->enabled());
  EXPECT_TRUE(run.active("Bg1/lamp_on"));
  EXPECT_FALSE(run.active("Bg1/lamp_off"));
  EXPECT_EQ(run.audio.plays("dooropen"), 1u);
  EXPECT_EQ(run.audio.plays("remove"), 1u);
  Node* eff = run.node("effects/hit_eff");
  EXPECT_EQ(eff->position(), run.node("Bg1/board7")->position());
  EXPECT_TRUE(eff->particles()->is_playing());
  // The object is used up, and all of it is saved.
  EXPECT_EQ(g.inv_arr, (std::vector<int>{0, 0, 0, 0, 5}));
  auto saved = run.saved();
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->hit_arr[7] && saved->seen_arr[33]);
  EXPECT_EQ(saved->inv_arr, g.inv_arr);
  // With a placed picture the reveal waits 0.3 s.
  EXPECT_FALSE(run.active("Bg1/board7/object"));
  run.frames(17);
  EXPECT_FALSE(run.active("Bg1/board7/object"));
  run.frames(2);
  EXPECT_TRUE(run.active("Bg1/board7/object"));
  EXPECT_EQ(run.node("Bg1/board7/panel"), nullptr);
  run.wait(0.3f);
  EXPECT_EQ(run.shown(), (std::vector<int>{0, 0, 0, 0, 5}));
}

TEST(InventoryScript, APanelWithAClipWaitsForItsAnimation) {
  DataFolder data;
  ItemRun run(data, holding({5}));
  run.drag_item(5, "Bg1/board5");
  ASSERT_TRUE(run.global().hit_arr[5]);
  Node* panel = run.node("Bg1/board5/panel");
  EXPECT_TRUE(panel->animation()->is_playing());
  run.frames(58);  // Animation_Time is 1 s here
  EXPECT_FALSE(run.active("Bg1/board5/object"));
  EXPECT_NE(run.node("Bg1/board5/panel"), nullptr);
  run.frames(3);
  EXPECT_TRUE(run.active("Bg1/board5/object"));
  EXPECT_EQ(run.node("Bg1/board5/panel"), nullptr);
}

TEST(InventoryScript, APanelThatStaysShowsTheObjectAtOnce) {
  DataFolder data;
  ItemRun run(data, holding({3}));
  run.drag_item(3, "Bg1/board3");
  EXPECT_TRUE(run.active("Bg1/board3/object"));
  EXPECT_TRUE(run.active("Bg1/board3/panel"));
  run.wait(1.0f);
  EXPECT_TRUE(run.active("Bg1/board3/panel"));
}

TEST(InventoryScript, AMultiSlotBoardFilledByObjectNumber) {
  DataFolder data;
  ItemRun run(data, holding({20, 21, 22}));
  Global& g = run.global();
  run.show_bg(2);
  // Object 21 dropped on slot 20 fills slot 21.
  run.drag_item(21, "Bg2/board20/panel/20");
  EXPECT_TRUE(run.logged("21multihit...drag_val_start..20drag_val_end..22board_name......board20"));
  EXPECT_TRUE(g.hit_arr[21]);
  EXPECT_FALSE(g.hit_arr[20]);
  EXPECT_TRUE(picture_shown(run, "Bg2/board20/panel/21"));
  EXPECT_FALSE(run.node("Bg2/board20/panel/21")->collider()->enabled());
  EXPECT_TRUE(run.node("Bg2/board20/panel/20")->collider()->enabled());
  EXPECT_EQ(run.audio.plays("objhit"), 1u);
  EXPECT_TRUE(run.logged("hittt....type...Top"));
  EXPECT_EQ(g.inv_arr, (std::vector<int>{0, 0, 0, 0, 20, 22}));

  run.drag_item(20, "Bg2/board20/panel/22");
  EXPECT_TRUE(g.hit_arr[20]);
  EXPECT_FALSE(run.active("Bg2/board20/object"));
  EXPECT_EQ(run.audio.plays("dooropen"), 0u);
  run.drag_item(22, "Bg2/board20/panel/22");
  EXPECT_TRUE(g.hit_arr[22]);
  EXPECT_EQ(run.audio.plays("dooropen"), 1u);
  EXPECT_FALSE(run.node("Bg2/board20")->collider()->enabled());
  EXPECT_EQ(g.inv_arr, (std::vector<int>{0, 0, 0, 0}));
  run.frames(29);
  EXPECT_FALSE(run.active("Bg2/board20/object"));
  run.frames(2);
  EXPECT_TRUE(run.active("Bg2/board20/object"));
  EXPECT_EQ(run.node("Bg2/board20/panel"), nullptr);
}

TEST(InventoryScript, AMultiSlotBoardFilledBySlot) {
  DataFolder data;
  ItemRun run(data, holding({7, 30, 31, 32}));
  Global& g = run.global();
  run.show_bg(2);
  run.drag_item(32, "Bg2/board30/panel/30");
  EXPECT_TRUE(g.hit_arr[30]);
  EXPECT_FALSE(g.hit_arr[32]);
  EXPECT_FALSE(run.node("Bg2/board30/panel/30")->collider()->enabled());
  const int saves = run.storage.writes;
  // Refused: an object outside the board's run, and a slot already filled.
  run.drag_item(7, "Bg2/board30/panel/31");
  EXPECT_EQ(run.picture(7)->local_position(), kInBox);
  run.drag_item(30, "Bg2/board30/panel/30");
  EXPECT_EQ(run.picture(30)->local_position(), kInBox);
  EXPECT_EQ(run.storage.writes, saves);
  // Slot 31 keeps the collider the scene gave it.
  run.drag_item(30, "Bg2/board30/panel/31");
  EXPECT_TRUE(g.hit_arr[31]);
  run.drag_item(31, "Bg2/board30/panel/32");
  EXPECT_TRUE(g.hit_arr[32]);
  EXPECT_EQ(g.inv_arr, (std::vector<int>{0, 0, 0, 0, 7}));
  run.wait(0.6f);
  EXPECT_TRUE(run.active("Bg2/board30/object"));
}

TEST(InventoryScript, TheKeyOpensTwoLocksAndIsUsedUpOnTheSecond) {
  DataFolder data;
  ItemRun run(data, holding({6}));
  Global& g = run.global();
  run.show_bg(3);
  run.drag_item(6, "Bg3/key_hit1");
  Node* key = run.picture(6);
  EXPECT_TRUE(run.logged("hit...ffgfgfdg"));
  EXPECT_TRUE(g.hit_arr[6]);
  EXPECT_EQ(key->local_position(), kParked);
  EXPECT_EQ(g.inv_arr, (std::vector<int>{0, 0, 0, 0, 6}));
  EXPECT_TRUE(run.saved_flag(&SaveData::hit_arr, 6));
  EXPECT_TRUE(run.node("Bg3/key_hit1/panel")->animation()->is_playing());
  EXPECT_FALSE(run.node("Bg3/key_hit1")->collider()->enabled());
  // Back in its box 2.2 s later, when the lock shows itself open.
  run.frames(130);
  EXPECT_EQ(key->local_position(), kParked);
  EXPECT_FALSE(run.active("Bg3/key_hit1/object"));
  run.frames(3);
  EXPECT_EQ(key->local_position(), kInBox);
  EXPECT_TRUE(run.active("Bg3/key_hit1/object"));
  EXPECT_EQ(run.node("Bg3/key_hit1/panel"), nullptr);

  run.drag_item(6, "Bg3/key_hit2");
  EXPECT_TRUE(g.hit_arr[50]);
  EXPECT_EQ(g.inv_arr, (std::vector<int>{0, 0, 0, 0}));
  run.wait(2.6f);
  EXPECT_TRUE(run.active("Bg3/key_hit2/object"));
}

TEST(InventoryScript, ThePictureFollowsThePointerWithItsGrabOffset) {
  DataFolder data;
  ItemRun run(data, holding({7}));
  Node* pic = run.picture(7);
  const Vec3 grab = run.world_of(*pic) + Vec3{0.2f, -0.1f, 0};
  Camera& cam = run.world->camera();
  run.world->pointer_down(cam.world_to_screen(grab));
  run.frames(1);
  EXPECT_TRUE(run.logged("init_drag_val7"));
  run.world->pointer_move(cam.world_to_screen({0, 0, 0}));
  run.frames(1);
  EXPECT_NEAR(pic->position().x, -0.2f, 0.02f);
  EXPECT_NEAR(pic->position().y, 0.1f, 0.02f);
  run.release_here();
  EXPECT_EQ(pic->local_position(), kInBox);
  // Once pressed, it follows even while input is locked.
  run.global().mouse_enabled = false;
  run.drag(grab, {1, 0, 0});
  EXPECT_EQ(pic->local_position(), kInBox);
  EXPECT_TRUE(run.logged("hit...False"));
}

TEST(InventoryScript, TheLastTargetEnteredCounts) {
  DataFolder data;
  ItemRun run(data, holding({7}));
  auto* drag = run.picture(7)->get<Inventory_Script>();
  BoxCollider& a = *run.node("Bg1/board7")->collider();
  BoxCollider& b = *run.node("Bg1/board5")->collider();
  BoxCollider& plain = *run.node("Bg1/obj9")->collider();
  drag->on_overlap_start(a);
  EXPECT_FALSE(drag->hitted);  // not dragging yet
  drag->dragging = true;
  drag->on_overlap_start(plain);
  EXPECT_FALSE(drag->hitted);  // not a target
  drag->on_overlap_start(a);
  drag->on_overlap_start(b);
  drag->on_overlap_end(a);
  EXPECT_TRUE(drag->hitted);
  EXPECT_EQ(drag->hit_node.get(), &b.node());
  drag->on_overlap_end(b);
  EXPECT_FALSE(drag->hitted);
}

TEST(InventoryScript, AnInnerViewOpensInsteadOfADrag) {
  for (bool over_zoom : {true, false}) {
    SCOPED_TRACE(over_zoom ? "over a zoom view" : "over the room");
    DataFolder data;
    ItemRun run(data, holding({7, 9}));
    Global& g = run.global();
    g.inner(1) = {"x"};
    g.inner(2) = {"7", "44", "45"};
    if (over_zoom) run.open_zoom(1);
    Node* pic = run.picture(7);
    run.press_at(*pic);
    EXPECT_TRUE(run.logged("current...inner...7...drag_val...7"));
    EXPECT_TRUE(run.logged("inner...true......45"));
    EXPECT_EQ(run.error_lines_naming("inner1"), 1);
    EXPECT_TRUE(g.seen_arr[44] && g.seen_arr[45]);
    EXPECT_FALSE(pic->active_self());
    EXPECT_TRUE(g.inner_open);
    EXPECT_EQ(g.current_inner_num, 2);
    EXPECT_EQ(g.current_inner_box.get(), pic);
    EXPECT_FALSE(run.logged("init_drag_val7"));
    for (const char* hidden :
         {"Menu", "Bg1", "inventory/left_arw", "inventory/right_arw", "zoom_container/zoom1"})
      EXPECT_FALSE(run.active(hidden)) << hidden;
    for (const char* shown :
         {"zoom_container/zoom_close", "zoom_container/ibg", "zoom_container/inner2"})
      EXPECT_TRUE(run.active(shown)) << shown;
    EXPECT_EQ(run.active("zoom_container/bg"), over_zoom);
    run.release_here();
    // While it is open, a press on an object with a view of its own drags it.
    g.inner(3) = {"9"};
    run.press_at(*run.picture(9));
    EXPECT_TRUE(run.logged("init_drag_val9"));
    EXPECT_FALSE(run.active("zoom_container/inner3"));
    run.release_here();
  }
}

TEST(InventoryScript, OnlyBoxesBetweenTheArrowsCanBePressed) {
  struct Case {
    Vec3 strip;  // world position of the strip; its top box stands there
    bool seven, five;
  };
  // The arrows stand at y 2.5 (up) and -3.1 (down), x 5.5; box 5 is one pitch below box 7.
  const Case cases[] = {
      {{5.5f, 1.5f, 0}, true, true},    {{5.5f, 2.5f, 0}, false, true},
      {{5.5f, 2.49f, 0}, true, true},   {{5.5f, -1.89f, 0}, true, true},
      {{5.5f, -1.9f, 0}, true, false},  {{7.5f, 9.0f, 0}, true, true},
      {{7.49f, 9.0f, 0}, false, false},
  };
  DataFolder data;
  ItemRun run(data, holding({5, 7}));
  Node* strip = run.node("inventory/Boxes");
  for (const Case& c : cases) {
    strip->set_position(c.strip);
    run.frames(1);
    EXPECT_EQ(run.picture(7)->collider()->enabled(), c.seven) << c.strip.x << "," << c.strip.y;
    EXPECT_EQ(run.picture(5)->collider()->enabled(), c.five) << c.strip.x << "," << c.strip.y;
  }
  // The empty box never can.
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_FALSE(strip->child(i)->child("0")->collider()->enabled());
  // A scroll step moves box 7 up past the up arrow.
  strip->set_position({5.5f, 1.5f, 0});
  run.global().down_arw_fun();
  run.wait(0.6f);
  EXPECT_FALSE(run.picture(7)->collider()->enabled());
  run.press_at(*run.picture(7));
  EXPECT_FALSE(run.logged("iobj7"));
  run.release_here();
}

// The boxes keep what they decided until something it depends on changes; every change must
// still show in the frame that follows it, as when each box looked in every frame.
TEST(InventoryScript, TheWindowFollowsEveryChangeInTheNextFrame) {
  DataFolder data;
  ItemRun run(data, holding({5, 7, 9, 11, 12, 13}));
  Node* strip = run.node("inventory/Boxes");
  Node* down = run.node("inventory/i_btn/ipanel_down");
  Node* up = run.node("inventory/i_btn/ipanel_up");
  struct Seen {
    Node* picture;
    Vec3 box;
  };
  // Where each box stood when the frame's steps ran, before its tweens moved anything.
  auto before = [&] {
    std::vector<Seen> out;
    for (std::size_t i = 0; i < strip->child_count(); ++i)
      for (std::size_t j = 0; j < strip->child(i)->child_count(); ++j) {
        Node* p = strip->child(i)->child(j);
        if (p->active_in_hierarchy() && p->name() != "0" && p->collider())
          out.push_back({p, strip->child(i)->position()});
      }
    return out;
  };
  auto expect_window = [&](const std::vector<Seen>& seen, Vec3 d, Vec3 u, const char* when) {
    ASSERT_GE(seen.size(), 6u) << when;
    for (const Seen& s : seen) {
      const bool on = s.box.x >= d.x + 2.0f || (d.y <= s.box.y && s.box.y < u.y);
      EXPECT_EQ(s.picture->collider()->enabled(), on) << when << ": " << s.picture->name();
    }
  };
  auto frame = [&](const char* when) {
    auto seen = before();
    const Vec3 d = down->position(), u = up->position();
    run.frames(1);
    expect_window(seen, d, u, when);
  };
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"the down arrow raised",
       [&] {
         down->set_local_position({5.5f, 0.2f, 0});
       }},
      {"the up arrow lowered",
       [&] {
         up->set_local_position({5.5f, 0.9f, 0});
       }},
      {"both arrows back",
       [&] {
         down->set_local_position({5.5f, -3.1f, 0});
         up->set_local_position({5.5f, 2.5f, 0});
       }},
      {"the strip's holder moved",
       [&] {
         run.node("inventory")->set_local_position({0, 1.7f, 0});
       }},
      {"the holder back",
       [&] {
         run.node("inventory")->set_local_position({0, 0, 0});
       }},
      {"a pressable picture's collider switched off by another",
       [&] {
         for (const Seen& p : before())
           if (p.picture->collider()->enabled()) return p.picture->collider()->set_enabled(false);
         FAIL() << "no picture is pressable";
       }},
  };
  for (const Change& c : changes) {
    c.make();
    frame(c.what);
    frame(c.what);  // and it holds while nothing changes
  }
  // A scroll by the arrow moves the strip over half a second: every frame shows where it was.
  run.global().down_arw_fun();
  for (int i = 0; i < 40; ++i) frame("scrolling down");
  run.global().up_arw_fun();
  for (int i = 0; i < 40; ++i) frame("scrolling up");
}

TEST(InventoryScript, TheFinalBoardEndsTheGameAfterFiveSeconds) {
  for (BuildKind build : {BuildKind::other, BuildKind::phone}) {
    const char* screen = build == BuildKind::phone ? "AndroidComplete" : "GameComplete";
    SCOPED_TRACE(screen);
    DataFolder data;
    ItemRun run(data, holding({40}), build);
    Global& g = run.global();
    run.show_bg(3);
    run.drag_item(40, "Bg3/board40");
    Node* pic = run.picture(40);
    EXPECT_TRUE(run.world->shared<Inventory_Script::Shared>().game_end);
    EXPECT_FALSE(g.mouse_enabled);
    EXPECT_EQ(pic->local_position(), kParked);
    EXPECT_EQ(g.inv_arr, (std::vector<int>{0, 0, 0, 0, 40}));
    bool music_stopped = false;
    for (auto& e : run.audio.events())
      music_stopped |= e.kind == RecordingAudio::Event::stop && e.sound == "music";
    EXPECT_TRUE(music_stopped);

    const int banner = frames_until(run, [&] { return run.active("complete"); });
    EXPECT_NEAR(banner, 120 - 1, 1);
    EXPECT_EQ(run.audio.plays("gameover"), 1u);
    Node* complete = run.node("complete");
    EXPECT_EQ(complete->local_scale(), (Vec3{0, 0, 0}));
    EXPECT_TRUE(run.active("Bg3/board40/char"));
    run.wait(0.5f);
    EXPECT_EQ(run.node("Bg3/board40/char")->local_scale(), (Vec3{1.2f, 1.2f, 1.2f}));
    run.wait(0.5f);
    EXPECT_EQ(complete->local_scale(), (Vec3{100, 100, 100}));
    EXPECT_EQ(complete->local_position(), (Vec3{0.5f, 1, 0}));
    EXPECT_FALSE(run.active(screen));
    const int page = frames_until(run, [&] { return run.active(screen); });
    EXPECT_NEAR(banner + 60 + page, 300 - 1, 1);  // 5 s from the drop
    EXPECT_TRUE(g.mouse_enabled);
    for (const char* gone : {"Box", "complete", "inventory", "Bg3"})
      EXPECT_FALSE(run.active(gone)) << gone;
  }
}

TEST(InventoryScript, ATargetWithoutAPanelSendsTheObjectBack) {
  DataFolder data;
  ItemRun run(data, holding({60, 7}));
  run.show_bg(2);
  const int saves = run.storage.writes;
  run.drag_item(60, "Bg2/board60");
  EXPECT_EQ(run.error_lines_naming("Bg2/board60"), 1);
  EXPECT_FALSE(run.global().hit_arr[60]);
  EXPECT_EQ(run.picture(60)->local_position(), kInBox);
  EXPECT_EQ(run.storage.writes, saves);
  // The game goes on.
  run.show_bg(1);
  run.drag_item(7, "Bg1/board7");
  EXPECT_TRUE(run.global().hit_arr[7]);
}

}  // namespace
}  // namespace lodge
