// Pointer routing: press, drag, release, enter and exit, and the pick that chooses the node.

#include "engine/builtins.hpp"
#include "probe.hpp"

namespace lodge::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PointerTest : public EngineTest {
 protected:
  Node& target(const std::string& name, Vec3 at, Node* parent = nullptr) {
    Node& n = node(name, parent);
    n.set_local_position(at);
    n.add_collider();
    probe(n, false);
    return n;
  }
};

TEST_F(PointerTest, ScreenPixelsMapToWorldUnitsThroughTheCamera) {
  struct Row {
    Vec2 camera, screen, world;
  };
  for (const Row& r :
       {Row{{0, 0}, {640, 360}, {0, 0}}, Row{{0, 0}, {0, 0}, {-6.4f, 3.6f}},
        Row{{0, 0}, {1280, 720}, {6.4f, -3.6f}}, Row{{10, -2}, {640, 260}, {10, -1}}}) {
    world.camera().position = r.camera;
    Vec3 w = world.camera().screen_to_world(r.screen);
    EXPECT_NEAR(w.x, r.world.x, 1e-5f);
    EXPECT_NEAR(w.y, r.world.y, 1e-5f);
    Vec2 s = world.camera().world_to_screen(w);
    EXPECT_NEAR(s.x, r.screen.x, 1e-3f);
    EXPECT_NEAR(s.y, r.screen.y, 1e-3f);
  }
}

TEST_F(PointerTest, PressDragReleaseAndHoverFollowThePlayer) {
  target("a", {0, 0});
  target("b", {3, 0});
  world.step();
  take();

  struct Row {
    const char* what;
    std::function<void()> input;
    Lines expected;
  };
  const std::vector<Row> rows = {
      {"move onto a", [&] { world.pointer_move(screen(0, 0)); }, {"a.enter"}},
      {"stay", [] {}, {}},
      {"press a", [&] { world.pointer_down(screen(0.2f, 0.2f)); }, {"a.down"}},
      {"hold", [] {}, {"a.drag"}},
      {"hold again", [] {}, {"a.drag"}},
      {"drag onto b", [&] { world.pointer_move(screen(3, 0)); }, {"a.drag", "a.exit", "b.enter"}},
      {"release on b", [&] { world.pointer_up(screen(3, 0)); }, {"a.up"}},
      {"rest on b", [] {}, {}},
      {"leave b", [&] { world.pointer_move(screen(-3, 0)); }, {"b.exit"}},
      {"press and release on nothing",
       [&] {
         world.pointer_down(screen(-3, 0));
         world.pointer_up(screen(-3, 0));
       },
       {}},
      {"tap b within one frame",
       [&] {
         world.pointer_down(screen(3, 0));
         world.pointer_up(screen(3, 0));
       },
       {"b.down", "b.up", "b.enter"}},
      {"press on nothing, drag onto a, release",
       [&] {
         world.pointer_down(screen(-3, 0));
         world.pointer_move(screen(0, 0));
         world.pointer_up(screen(0, 0));
       },
       {"b.exit", "a.enter"}},
  };
  for (const Row& r : rows) {
    r.input();
    world.step();
    EXPECT_EQ(take(), r.expected) << r.what;
  }
}

TEST_F(PointerTest, ReleaseReachesThePressedNodeEvenWhenItsColliderIsGone) {
  Node& a = target("a", {0, 0});
  take();
  world.pointer_down(screen(0, 0));
  world.step();
  a.collider()->set_enabled(false);
  world.step();
  world.pointer_up(screen(0, 0));
  world.step();
  EXPECT_THAT(take(), ElementsAre("a.start", "a.down", "a.enter", "a.drag", "a.exit", "a.up"));
  EXPECT_EQ(world.pressed_node(), nullptr);
  EXPECT_FALSE(world.pointer_held());
}

// Overlapping colliders at one point: the pick and the press agree on one node.
TEST_F(PointerTest, PressGoesToTheTopmostEnabledCollider) {
  struct Spec {
    int order = 0;
    float z = 0;
    bool enabled = true;
    bool child_of_previous = false;
    bool trigger = false;
    bool active = true;
  };
  struct Row {
    const char* name;
    std::vector<Spec> specs;
    int expected;  // index into specs, -1 for none
  };
  const std::vector<Row> rows = {
      {"higher sorting order", {{0}, {5}}, 1},
      {"higher sorting order first", {{5}, {0}}, 0},
      {"order beats z", {{1, 5}, {0, -5}}, 0},
      {"lower z on a tie", {{0, 0}, {0, -1}}, 1},
      {"lower z first", {{0, -1}, {0, 0}}, 0},
      {"later in the tree on a full tie", {{2}, {2}, {2}}, 2},
      {"a child comes after its parent", {{0}, {0, 0, true, true}}, 1},
      {"parent's later sibling beats the child", {{0}, {0, 0, true, true}, {0}}, 2},
      {"disabled top is skipped", {{0}, {5, 0, false}}, 0},
      {"inactive top is skipped", {{0}, {5, 0, true, false, false, false}}, 0},
      {"triggers are picked too", {{0}, {5, 0, true, false, true}}, 1},
      {"all disabled", {{0, 0, false}, {1, 0, false}}, -1},
  };
  for (const Row& r : rows) {
    MemoryLog fresh_log;
    World w(fresh_log, registry);
    std::vector<Node*> nodes;
    for (std::size_t i = 0; i < r.specs.size(); ++i) {
      const Spec& s = r.specs[i];
      Node* parent = s.child_of_previous ? nodes.back() : nullptr;
      std::string name = "n";  // appended: g++ 12 warns falsely on "n" + to_string when optimising
      name += std::to_string(i);
      Node& n = w.create_node(name, parent);
      // Children sit at the same world point as their parent.
      n.set_position({0.1f * static_cast<float>(i), 0, s.z});
      n.add_sprite().sorting_order = s.order;
      BoxCollider& c = n.add_collider();
      c.size = {2, 2};
      c.trigger = s.trigger;
      c.set_enabled(s.enabled);
      n.set_active(s.active);
      n.add<Probe>().record_updates = false;
      nodes.push_back(&n);
    }
    Vec2 at{0.5f, 0.2f};
    BoxCollider* hit = w.collider_at(at);
    Node* want = r.expected < 0 ? nullptr : nodes[static_cast<std::size_t>(r.expected)];
    EXPECT_EQ(hit ? &hit->node() : nullptr, want) << r.name;

    w.shared<Journal>().lines.clear();
    w.pointer_down(w.camera().world_to_screen({at.x, at.y, 0}));
    w.step();
    Lines downs;
    for (auto& l : w.shared<Journal>().lines)
      if (l.ends_with(".down")) downs.push_back(l);
    EXPECT_EQ(downs, want ? Lines{want->name() + ".down"} : Lines{}) << r.name;
    EXPECT_EQ(w.pressed_node(), want) << r.name;
  }
}

// A finger's press with a margin of 20 screen pixels (0.2 units): controls 1 unit wide, a
// backdrop of the whole view behind some of them.
TEST_F(PointerTest, AFingersPressTakesTheNearestControlWithinItsMargin) {
  struct Box {
    const char* name;
    Vec2 at;
    float size = 1;
    int order = 5;
  };
  const Box backdrop{"backdrop", {0, 0}, 12, 0};
  struct Row {
    const char* what;
    std::vector<Box> boxes;
    Vec2 finger;
    float margin;          // screen pixels
    const char* expected;  // nullptr: nothing
  };
  const std::vector<Row> rows = {
      {"just outside a control", {{"a", {0, 0}}}, {0.65f, 0}, 20, "a"},
      {"past the margin", {{"a", {0, 0}}}, {0.75f, 0}, 20, nullptr},
      {"diagonally past the margin", {{"a", {0, 0}}}, {0.65f, 0.65f}, 20, nullptr},
      {"a mouse is exact", {{"a", {0, 0}}}, {0.65f, 0}, 0, nullptr},
      {"the nearer of two", {{"a", {0, 0}}, {"b", {1.3f, 0}}}, {0.68f, 0}, 20, "b"},
      {"the one in front on a tie", {{"a", {0, 0}, 1, 7}, {"b", {1.5f, 0}}}, {0.75f, 0}, 30, "a"},
      {"on a control, its neighbour waits", {{"a", {0, 0}}, {"b", {1.1f, 0}}}, {0.45f, 0}, 20, "a"},
      {"a control on its backdrop", {backdrop, {"a", {0, 0}}}, {0.65f, 0}, 20, "a"},
      {"the backdrop past the margin", {backdrop, {"a", {0, 0}}}, {0.8f, 0}, 20, "backdrop"},
      {"nothing behind the backdrop",
       {{"a", {0, 0}, 1, -1}, {backdrop}},
       {0.65f, 0},
       20,
       "backdrop"},
      {"a control sticking out of what the finger is on",
       {{"panel", {0, 0}, 2, 0}, {"a", {1.4f, 0}}},
       {0.85f, 0},
       20,
       "panel"},
  };
  for (const Row& r : rows) {
    MemoryLog fresh_log;
    World w(fresh_log, registry);
    for (const Box& b : r.boxes) {
      Node& n = w.create_node(b.name);
      n.set_position({b.at.x, b.at.y, 0});
      n.add_sprite().sorting_order = b.order;
      n.add_collider().size = {b.size, b.size};
      n.add<Probe>().record_updates = false;
    }
    w.pointer_down(w.camera().world_to_screen({r.finger.x, r.finger.y, 0}), r.margin);
    w.step();
    Node* pressed = w.pressed_node();
    EXPECT_EQ(pressed ? pressed->name() : "(nothing)", r.expected ? r.expected : "(nothing)")
        << r.what;
    EXPECT_NEAR(w.pointer_down_margin(), r.margin * w.camera().units_per_pixel(), 1e-6f) << r.what;
    BoxCollider* at = w.collider_at(r.finger, w.pointer_down_margin());
    EXPECT_EQ(at ? &at->node() : nullptr, pressed) << r.what;
  }
}

// A button that took a finger's press from beside it takes the release there too; a mouse
// released off the button, or a finger released past its margin, cancels.
TEST_F(PointerTest, AButtonPressedBesideItIsReleasedBesideIt) {
  struct Row {
    float margin, release_x;
    bool called;
  };
  for (const Row& r : {Row{20, 0.65f, true}, Row{20, 0.75f, false}, Row{0, 0.65f, false}}) {
    MemoryLog fresh_log;
    World w(fresh_log, registry);
    Node& target = w.create_node("target");
    target.add<Probe>().record_updates = false;
    Node& button = w.create_node("button");
    button.add_collider();
    Call_On_Release& c = button.add<Call_On_Release>();
    c.target.set(&target);
    c.operation = "ping";
    w.step();
    w.shared<Journal>().lines.clear();
    const Vec2 at = w.camera().world_to_screen({r.margin > 0 ? 0.65f : 0.0f, 0, 0});
    w.pointer_down(at, r.margin);
    w.step();
    w.pointer_up(w.camera().world_to_screen({r.release_x, 0, 0}));
    w.step();
    Lines pings;
    for (auto& l : w.shared<Journal>().lines)
      if (l.starts_with("target.ping")) pings.push_back(l);
    EXPECT_EQ(pings.size(), r.called ? 1u : 0u) << r.margin << " " << r.release_x;
  }
}

TEST_F(PointerTest, ColliderAtFindsNothingOutsideEveryBox) {
  target("a", {0, 0});
  EXPECT_NE(world.collider_at({0.5f, 0.5f}), nullptr);  // edges count
  EXPECT_EQ(world.collider_at({0.51f, 0}), nullptr);
  EXPECT_EQ(world.collider_at({0, -0.51f}), nullptr);
}

TEST_F(PointerTest, HandlersOfDisabledBehavioursStayQuiet) {
  Node& a = target("a", {0, 0});
  a.get<Probe>()->set_enabled(false);
  take();
  world.pointer_down(screen(0, 0));
  world.step();
  world.pointer_up(screen(0, 0));
  world.step();
  EXPECT_THAT(take(), IsEmpty());
  EXPECT_EQ(world.hovered_node(), &a);
}

}  // namespace
}  // namespace lodge::test
