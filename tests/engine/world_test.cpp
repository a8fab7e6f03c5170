// What a world keeps for itself: class-wide state, lookups by path, chance, a new tree.

#include "probe.hpp"

namespace lodge::test {
namespace {

using ::testing::ElementsAre;

struct Counters {
  int taps = 3;
  std::vector<int> list{0, 0, 0, 0};
};

class WorldTest : public EngineTest {};

TEST_F(WorldTest, SharedStateStartsFromClassDefaultsInEveryWorld) {
  Counters& c = world.shared<Counters>();
  EXPECT_EQ(c.taps, 3);
  c.taps = 10;
  c.list.push_back(7);
  EXPECT_EQ(&world.shared<Counters>(), &c);
  EXPECT_EQ(world.shared<Counters>().taps, 10);

  MemoryLog other_log;
  World other(other_log, registry);
  EXPECT_EQ(other.shared<Counters>().taps, 3);
  EXPECT_EQ(other.shared<Counters>().list, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(world.shared<Counters>().taps, 10);
}

TEST_F(WorldTest, FindWalksSlashPathsFromTheRoot) {
  Node& canvas = node("Canvas");
  Node& inv = node("inventory", &canvas);
  node("left_arw", &inv);
  Node& hidden = node("hidden", &canvas);
  node("inside", &hidden);
  hidden.set_active(false);
  Node& off = node("off", &canvas);
  off.set_active(false);
  node("Canvas");  // a later namesake is never reached

  struct Row {
    const char* path;
    bool include_inactive;
    const char* want;  // the found node's path, null for none
  };
  const std::vector<Row> rows = {
      {"Canvas", false, "Canvas"},
      {"Canvas/inventory/left_arw", false, "Canvas/inventory/left_arw"},
      {"/Canvas/inventory", false, "Canvas/inventory"},
      {"Canvas//inventory/", false, "Canvas/inventory"},
      {"Canvas/inventory/../hidden", true, "Canvas/hidden"},
      {"Canvas/missing", false, nullptr},
      {"Canvas/inventory/left_arw/deeper", false, nullptr},
      {"Canvas/off", false, nullptr},
      {"Canvas/off", true, "Canvas/off"},
      {"Canvas/hidden/inside", false, nullptr},
      {"Canvas/hidden/inside", true, "Canvas/hidden/inside"},
      {"root", false, nullptr},
  };
  for (const Row& r : rows) {
    Node* n = world.find(r.path, r.include_inactive);
    if (!r.want) {
      EXPECT_EQ(n, nullptr) << r.path;
      continue;
    }
    ASSERT_NE(n, nullptr) << r.path;
    EXPECT_EQ(n->path(), r.want) << r.path;
  }
  EXPECT_EQ(world.find("Canvas"), &canvas);
  EXPECT_EQ(canvas.find("inventory/left_arw"), inv.child("left_arw"));
  EXPECT_EQ(inv.find("../off"), &off);  // node search itself reaches inactive nodes
}

TEST_F(WorldTest, RandomWithTheSameSeedReplays) {
  auto draw = [](std::uint32_t seed) {
    MemoryLog l;
    BehaviourRegistry r;
    World w(l, r, seed);
    std::vector<float> out;
    for (int i = 0; i < 20; ++i) {
      out.push_back(static_cast<float>(w.random().range(0, 105)));
      out.push_back(w.random().range(-1.0f, 1.0f));
    }
    return out;
  };
  EXPECT_EQ(draw(42), draw(42));
  EXPECT_NE(draw(42), draw(43));
  for (float v : draw(7)) {
    EXPECT_GE(v, -1.0f);
    EXPECT_LT(v, 105.0f);
  }
  Random r(1);
  EXPECT_EQ(r.range(4, 4), 4);
  EXPECT_EQ(r.range(2.5f, 1.0f), 2.5f);
}

// Scripts pin what chance chose (a score, a shuffle), so a seed must give the same numbers on
// every standard library the game is built with, the web build's too.
TEST(Random, ASeedDrawsTheSameNumbersOnEveryBuild) {
  Random r(5489u);
  std::vector<int> ints;
  for (int i = 0; i < 6; ++i) ints.push_back(r.range(0, 10));
  ints.push_back(r.range(-5, 3));
  ints.push_back(r.range(0, 1 << 30));
  EXPECT_EQ(ints, (std::vector<int>{8, 1, 9, 8, 1, 9, 2, 237333496}));
  EXPECT_FLOAT_EQ(r.range(0.0f, 1.0f), 0.63235927f);
#ifdef __GLIBCXX__
  // They are GCC's library's own draws, so the desktop's runs are what they always were.
  std::mt19937 engine(99);
  Random mine(99);
  for (int span : {1, 2, 3, 7, 10, 105, 1000, 65537, 1 << 30}) {
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(mine.range(-3, span - 3), std::uniform_int_distribution<int>(-3, span - 4)(engine))
          << span;
      ASSERT_EQ(mine.range(-1.5f, 2.0f), std::uniform_real_distribution<float>(-1.5f, 2.0f)(engine))
          << span;
    }
  }
#endif
}

TEST_F(WorldTest, ReplacingTheRootDropsTheOldTreeWholly) {
  Node& old = node("old");
  old.add_collider();
  Node& trig = node("trig", &old);
  trig.set_local_position({0.8f, 0, 0});
  trig.add_collider().trigger = true;
  Probe& p = probe(old);
  p.invoke(&Probe::ping, 0.5f);
  world.pointer_move(screen(0, 0));
  world.step();
  ASSERT_EQ(world.hovered_node(), &old);
  take();

  auto fresh = world.make_detached("root");
  Node& canvas = world.create_node("Canvas", fresh.get());
  EXPECT_FALSE(canvas.active_in_hierarchy());  // outside the tree until it is placed
  canvas.add_collider();
  probe(canvas, false);
  EXPECT_TRUE(take().empty());
  world.replace_root(fresh);
  EXPECT_THAT(take(), ElementsAre("Canvas.awake", "Canvas.enable"));
  EXPECT_EQ(world.live_collider_count(), 1u);
  EXPECT_EQ(world.collider_at({0, 0}), canvas.collider());
  for (int i = 0; i < 60; ++i) world.step();
  EXPECT_THAT(take(), ElementsAre("Canvas.start", "Canvas.enter"));
  EXPECT_EQ(world.find("old", true), nullptr);
}

}  // namespace
}  // namespace lodge::test
