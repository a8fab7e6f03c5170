// Destroy: at the end of the frame, with deactivation and destruction hooks, once per node.

#include "probe.hpp"

namespace lodge::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class DestroyTest : public EngineTest {};

TEST_F(DestroyTest, TakesEffectAtTheEndOfTheFrameWhileIndicesStillCountTheOldChildren) {
  Node& list = node("list");
  Node& first = node("first", &list);
  Node& grandchild = node("grandchild", &first);
  node("second", &list);
  probe(first, false);
  probe(grandchild, false);
  NodeRef ref = &first;

  // A behaviour that runs before the destroyer and one that runs after it in the same frame.
  Probe& destroyer = probe(node("destroyer"), false);
  Probe& observer = probe(node("observer"), false);
  std::size_t count_seen = 0;
  std::string child0_seen;
  bool marked_seen = false;
  world.step();
  take();
  destroyer.at_update = [&](Probe&) { world.destroy(first); };
  observer.at_update = [&](Probe&) {
    count_seen = list.child_count();
    child0_seen = list.child(0)->name();
    marked_seen = list.child(0)->marked_for_destroy();
  };
  world.step();
  EXPECT_EQ(count_seen, 2u);
  EXPECT_EQ(child0_seen, "first");
  EXPECT_TRUE(marked_seen);
  EXPECT_THAT(take(), ElementsAre("first.disable", "grandchild.disable", "first.destroy",
                                  "grandchild.destroy"));

  EXPECT_EQ(list.child_count(), 1u);
  EXPECT_EQ(list.child(0)->name(), "second");
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(world.find("list/first", true), nullptr);
}

// A reference resolves to nothing once its node is destroyed: while someone still holds the
// node a moment, after its place went to a new node, and once the whole world is gone.
TEST_F(DestroyTest, AReferenceToADestroyedNodeResolvesToNothing) {
  Node& a = node("a");
  Probe& on_a = probe(a, false);
  NodeRef ref = &a;
  BehaviourRef<Probe> beh = &a;
  EXPECT_EQ(beh.get(), &on_a);
  std::shared_ptr<Node> held = a.shared_from_this();
  world.destroy(a);
  world.step();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(beh.get(), nullptr);
  held.reset();
  // New nodes take the freed places; the old references stay empty, new ones find theirs.
  std::vector<NodeRef> fresh;
  for (int i = 0; i < 4; ++i) {
    Node& n = node("b" + std::to_string(i));
    probe(n, false);
    fresh.emplace_back(&n);
  }
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(beh.get(), nullptr);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(fresh[static_cast<std::size_t>(i)]->name(), "b" + std::to_string(i));
  // Pointed anew at a node at the same place, a behaviour reference finds that node's.
  BehaviourRef<Probe> again = fresh[0].get();
  beh = fresh[0].get();
  EXPECT_EQ(beh.get(), again.get());
  EXPECT_NE(beh.get(), nullptr);

  NodeRef outlives;
  {
    MemoryLog other_log;
    World other(other_log, registry);
    outlives = &other.create_node("x");
    EXPECT_NE(outlives.get(), nullptr);
  }
  EXPECT_EQ(outlives.get(), nullptr);
}

// However the destroys of one frame nest, each behaviour hears of its end once.
TEST_F(DestroyTest, EachNodeIsDestroyedOnceWhenItsAncestorGoesInTheSameFrame) {
  struct Row {
    const char* name;
    std::vector<const char*> order;
  };
  for (const Row& r :
       {Row{"child first", {"child", "parent"}}, Row{"parent first", {"parent", "child"}},
        Row{"twice", {"child", "child", "parent", "parent"}}}) {
    Node& parent = node("parent");
    Node& child = node("child", &parent);
    probe(parent, false);
    probe(child, false);
    world.step();
    take();
    for (const char* which : r.order) world.destroy(std::string(which) == "child" ? child : parent);
    world.step();
    EXPECT_THAT(take(), UnorderedElementsAre("parent.disable", "child.disable", "parent.destroy",
                                             "child.destroy"))
        << r.name;
    EXPECT_EQ(world.root().child_count(), 0u) << r.name;
  }
}

TEST_F(DestroyTest, BehaviourThatNeverWokeHearsNothing) {
  Node& off = node("off");
  off.set_active(false);
  probe(off);
  world.destroy(off);
  world.step();
  EXPECT_THAT(take(), IsEmpty());
  EXPECT_EQ(world.root().child_count(), 0u);
}

TEST_F(DestroyTest, DestroyAskedForByADestroyHookStillHappensInThatFrame) {
  Node& a = node("a");
  Node& b = node("b");
  probe(a, false).at_destroy = [&](Probe&) { world.destroy(b); };
  probe(b, false);
  world.step();
  world.destroy(a);
  world.step();
  EXPECT_EQ(world.root().child_count(), 0u);
  EXPECT_THAT(take("destroy"), ElementsAre("a.destroy", "b.destroy"));
}

TEST_F(DestroyTest, RootCannotBeDestroyed) {
  world.destroy(world.root());
  world.step();
  EXPECT_TRUE(world.root().active_in_hierarchy());
  EXPECT_FALSE(world.root().marked_for_destroy());
}

}  // namespace
}  // namespace lodge::test
