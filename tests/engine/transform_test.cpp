// World transforms through parents, rotation read-back, the edge-on squash and collider boxes.

#include "probe.hpp"

namespace lodge::test {
namespace {

constexpr float kEps = 1e-5f;

void expect_near(Vec3 got, Vec3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, kEps) << what;
  EXPECT_NEAR(got.y, want.y, kEps) << what;
  EXPECT_NEAR(got.z, want.z, kEps) << what;
}

void expect_rect(const Rect& r, Rect want, const std::string& what) {
  EXPECT_NEAR(r.min_x, want.min_x, kEps) << what;
  EXPECT_NEAR(r.min_y, want.min_y, kEps) << what;
  EXPECT_NEAR(r.max_x, want.max_x, kEps) << what;
  EXPECT_NEAR(r.max_y, want.max_y, kEps) << what;
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, WorldPositionGoesThroughScaledAndRotatedParents) {
  struct Row {
    const char* name;
    Vec3 rot, scale, child, want;
  };
  const Vec3 one{1, 1, 1};
  const std::vector<Row> rows = {
      {"plain", {}, one, {1, 0}, {2, 2}},
      {"scaled", {}, {2, 3, 1}, {1, 1}, {3, 5}},
      {"quarter turn", {0, 0, 90}, one, {1, 0}, {1, 3}},
      {"quarter turn back", {0, 0, -90}, one, {1, 0}, {1, 1}},
      {"turned and scaled", {0, 0, 90}, {2, 2, 1}, {1, 0}, {1, 4}},
      {"scale before the turn", {0, 0, 90}, {1, 2, 1}, {0, 1}, {-1, 2}},
      {"y-turn squashes x", {0, 90, 0}, one, {1, 0}, {1, 2}},
      {"y-turn of 60 halves x", {0, 60, 0}, one, {1, 0}, {1.5f, 2}},
      {"y-turn of 180 mirrors x", {0, 180, 0}, one, {1, 0}, {0, 2}},
      {"x-turn squashes y", {90, 0, 0}, one, {0, 1}, {1, 2}},
      {"depth adds up", {0, 0, 90}, one, {0, 0, 2}, {1, 2, 2}},
  };
  for (const Row& r : rows) {
    Node& parent = node("parent");
    parent.set_local_position({1, 2, 0});
    parent.set_local_rotation(r.rot);
    parent.set_local_scale(r.scale);
    Node& child = node("child", &parent);
    child.set_local_position(r.child);
    expect_near(child.position(), r.want, r.name);
    world.destroy(parent);
    world.step();
  }
}

TEST_F(TransformTest, GrandchildFollowsTheWholeChain) {
  Node& g = node("g");
  g.set_local_position({1, 0, 0});
  g.set_local_rotation({0, 0, 90});
  Node& p = node("p", &g);
  p.set_local_position({1, 0, 0});
  p.set_local_rotation({0, 0, 90});
  Node& c = node("c", &p);
  c.set_local_position({1, 0, 0});
  expect_near(p.position(), {1, 1, 0}, "parent");
  expect_near(c.position(), {0, 1, 0}, "grandchild");
  EXPECT_NEAR(c.rotation().z, 180, kEps);
  expect_near(c.world_to_local({0, 1, 0}), {0, 0, 0}, "own origin");
}

// A world position read once must follow later changes anywhere above the node.
TEST_F(TransformTest, WorldPositionFollowsChangesAboveAfterItWasRead) {
  struct Row {
    const char* name;
    std::function<void(Node& g, Node& p, Node& c, Node& other)> change;
    Vec3 want;
  };
  const std::vector<Row> rows = {
      {"grandparent moved",
       [](Node& g, Node&, Node&, Node&) {
         g.set_local_position({5, 0});
       },
       {7, 1}},
      {"parent turned",
       [](Node&, Node& p, Node&, Node&) {
         p.set_local_rotation({0, 0, 90});
       },
       {0, 1}},
      {"grandparent scaled",
       [](Node& g, Node&, Node&, Node&) {
         g.set_local_scale({2, 2, 1});
       },
       {4, 2}},
      {"moved under another, local kept",
       [](Node&, Node&, Node& c, Node& other) { c.set_parent(other, false); },
       {-9, 1}},
      {"moved under another, world kept",
       [](Node&, Node&, Node& c, Node& other) { c.set_parent(other, true); },
       {2, 1}},
  };
  for (const Row& r : rows) {
    Node& g = node("g");
    Node& p = node("p", &g);
    p.set_local_position({1, 0, 0});
    Node& c = node("c", &p);
    c.set_local_position({1, 1, 0});
    Node& other = node("other");
    other.set_local_position({-10, 0, 0});
    expect_near(c.position(), {2, 1, 0}, std::string(r.name) + ": before");
    (void)p.position();
    r.change(g, p, c, other);
    expect_near(c.position(), r.want, r.name);
    world.destroy(g);
    world.destroy(other);
    world.step();
  }
}

TEST_F(TransformTest, SetPositionUnderAParentLandsOnTheWorldPoint) {
  struct Row {
    const char* name;
    Vec3 rot, scale;
  };
  for (const Row& r :
       {Row{"plain", {}, {1, 1, 1}}, Row{"scaled", {}, {2, 0.5f, 1}},
        Row{"turned", {0, 0, 135}, {1, 1, 1}}, Row{"turned and scaled", {0, 0, 30}, {-2, 3, 1}},
        Row{"half y-turn", {0, 60, 0}, {1, 1, 1}}}) {
    Node& parent = node("parent");
    parent.set_local_position({1, 2, 1});
    parent.set_local_rotation(r.rot);
    parent.set_local_scale(r.scale);
    Node& child = node("child", &parent);
    child.set_position({-3, 4, 5});
    expect_near(child.position(), {-3, 4, 5}, r.name);
    world.destroy(parent);
    world.step();
  }
  Node& parent = node("parent");
  parent.set_local_position({1, 2, 0});
  parent.set_local_rotation({0, 0, 90});
  parent.set_local_scale({2, 2, 1});
  Node& child = node("child", &parent);
  child.set_position({1, 4, 0});
  expect_near(child.local_position(), {1, 0, 0}, "local under a turned, scaled parent");
}

TEST_F(TransformTest, RotationReadsBackWithinZeroTo360) {
  struct Row {
    Vec3 parent, child, want;
  };
  const std::vector<Row> rows = {
      {{}, {0, 0, -45}, {0, 0, 315}},        {{}, {0, 0, 360}, {0, 0, 0}},
      {{}, {0, 0, 750}, {0, 0, 30}},         {{}, {0, 0, -360}, {0, 0, 0}},
      {{}, {0, 0, -1e-7f}, {0, 0, 0}},       {{}, {-90, 450, -45}, {270, 90, 315}},
      {{0, 0, 300}, {0, 0, 90}, {0, 0, 30}}, {{0, 0, -45}, {0, 0, -45}, {0, 0, 270}},
  };
  for (const Row& r : rows) {
    Node& parent = node("parent");
    parent.set_local_rotation(r.parent);
    Node& child = node("child", &parent);
    child.set_local_rotation(r.child);
    Vec3 got = child.rotation();
    std::string what = "child " + std::to_string(r.child.z);
    expect_near(got, r.want, what);
    for (float a : {got.x, got.y, got.z}) {
      EXPECT_GE(a, 0.0f) << what;
      EXPECT_LT(a, 360.0f) << what;
    }
    for (float a : {child.local_rotation().x, child.local_rotation().y, child.local_rotation().z})
      EXPECT_LT(a, 360.0f) << what;
    world.destroy(parent);
    world.step();
  }
}

TEST_F(TransformTest, ColliderBoxTurnsAndSquashesWithItsNode) {
  struct Row {
    const char* name;
    Vec3 rot;
    bool turn_parent;
    Rect want;
  };
  const float h = std::sqrt(2.0f) * 0.75f;  // half the diagonal extent of a 2 x 1 box at 45
  const std::vector<Row> rows = {
      {"flat", {}, false, {-1, -0.5f, 1, 0.5f}},
      {"y-turn edge-on", {0, 90, 0}, false, {0, -0.5f, 0, 0.5f}},
      {"y-turn of the parent", {0, 90, 0}, true, {0, -0.5f, 0, 0.5f}},
      {"y-turn of 60", {0, 60, 0}, false, {-0.5f, -0.5f, 0.5f, 0.5f}},
      {"y-turn of 270", {0, 270, 0}, false, {0, -0.5f, 0, 0.5f}},
      {"x-turn edge-on", {90, 0, 0}, false, {-1, 0, 1, 0}},
      {"quarter turn", {0, 0, 90}, false, {-0.5f, -1, 0.5f, 1}},
      {"eighth turn", {0, 0, 45}, false, {-h, -h, h, h}},
  };
  for (const Row& r : rows) {
    Node& parent = node("parent");
    Node& n = node("card", &parent);
    (r.turn_parent ? parent : n).set_local_rotation(r.rot);
    n.add_collider().size = {2, 1};
    expect_rect(n.collider()->world_rect(), r.want, r.name);
    world.destroy(parent);
    world.step();
  }
  // Edge-on, the card can no longer be hit beside its middle line.
  Node& card = node("card");
  card.add_collider().size = {2, 1};
  card.set_local_rotation({0, 90, 0});
  EXPECT_EQ(card.collider()->world_rect().max_x - card.collider()->world_rect().min_x, 0.0f);
  EXPECT_EQ(world.collider_at({0.01f, 0}), nullptr);
  card.set_local_rotation({0, 0, 0});
  EXPECT_EQ(world.collider_at({0.01f, 0}), card.collider());
}

// The box is asked for every frame; whatever changes after it was last read must show.
TEST_F(TransformTest, ColliderBoxFollowsChangesMadeAfterItWasRead) {
  struct Row {
    const char* name;
    std::function<void(Node& g, Node& p, Node& n, Node& other)> change;
    Rect want;
  };
  const std::vector<Row> rows = {
      {"grandparent moved",
       [](Node& g, Node&, Node&, Node&) {
         g.set_local_position({2, 0});
       },
       {1.5f, -0.5f, 2.5f, 0.5f}},
      {"parent scaled",
       [](Node&, Node& p, Node&, Node&) {
         p.set_local_scale({3, 1, 1});
       },
       {-1.5f, -0.5f, 1.5f, 0.5f}},
      {"own turn",
       [](Node&, Node&, Node& n, Node&) {
         n.set_local_rotation({0, 90, 0});
       },
       {0, -0.5f, 0, 0.5f}},
      {"size written",
       [](Node&, Node&, Node& n, Node&) {
         n.collider()->size = {4, 2};
       },
       {-2, -1, 2, 1}},
      {"offset written",
       [](Node&, Node&, Node& n, Node&) {
         n.collider()->offset = {0, 3};
       },
       {-0.5f, 2.5f, 0.5f, 3.5f}},
      {"moved under another",
       [](Node&, Node&, Node& n, Node& other) { n.set_parent(other, false); },
       {-5.5f, -0.5f, -4.5f, 0.5f}},
  };
  for (const Row& r : rows) {
    Node& g = node("g");
    Node& p = node("p", &g);
    Node& n = node("n", &p);
    n.add_collider();
    Node& other = node("other");
    other.set_local_position({-5, 0, 0});
    expect_rect(n.collider()->world_rect(), {-0.5f, -0.5f, 0.5f, 0.5f},
                std::string(r.name) + ": before");
    EXPECT_EQ(world.collider_at({0, 0}), n.collider()) << r.name;
    r.change(g, p, n, other);
    expect_rect(n.collider()->world_rect(), r.want, r.name);
    Vec2 mid{(r.want.min_x + r.want.max_x) / 2, (r.want.min_y + r.want.max_y) / 2};
    EXPECT_EQ(world.collider_at(mid), n.collider()) << r.name;
    world.destroy(g);
    world.destroy(other);
    world.step();
  }
}

TEST_F(TransformTest, ColliderOnAPictureTakesThePicturesSizeAndCentre) {
  struct Row {
    const char* name;
    float ppu;
    Vec2 pivot;
    Vec2 size, offset;
  };
  const std::vector<Row> rows = {
      {"centred", 100, {0.5f, 0.5f}, {2, 1}, {0, 0}},
      {"bottom-left pivot", 100, {0, 0}, {2, 1}, {1, 0.5f}},
      {"top-right pivot", 100, {1, 1}, {2, 1}, {-1, -0.5f}},
      {"fewer pixels per unit", 50, {0.5f, 0.5f}, {4, 2}, {0, 0}},
      {"bottom-centre pivot, 200 ppu", 200, {0.5f, 0}, {1, 0.5f}, {0, 0.25f}},
  };
  for (const Row& r : rows) {
    Picture pic{"p", "p.png", 200, 100, r.ppu, r.pivot};
    Node& n = node("n");
    n.add_sprite().picture = &pic;
    BoxCollider& c = n.add_collider();
    EXPECT_NEAR(c.size.x, r.size.x, kEps) << r.name;
    EXPECT_NEAR(c.size.y, r.size.y, kEps) << r.name;
    EXPECT_NEAR(c.offset.x, r.offset.x, kEps) << r.name;
    EXPECT_NEAR(c.offset.y, r.offset.y, kEps) << r.name;
    world.destroy(n);
    world.step();
  }

  // On a moved, scaled node the box covers the picture where it is drawn.
  Picture pic{"p", "p.png", 200, 100, 100, {0, 0}};
  Node& n = node("n");
  n.set_local_position({1, 1, 0});
  n.set_local_scale({2, 2, 1});
  n.add_sprite().picture = &pic;
  expect_rect(n.add_collider().world_rect(), {1, 1, 5, 3}, "moved and scaled");

  Node& plain = node("plain");
  EXPECT_EQ(plain.add_collider().size, (Vec2{1, 1}));
  Node& blank = node("blank");
  blank.add_sprite();
  EXPECT_EQ(blank.add_collider().size, (Vec2{1, 1}));
}

}  // namespace
}  // namespace lodge::test
