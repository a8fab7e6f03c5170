// Copying a subtree: settings, references, components and active flags follow the copy.

#include "probe.hpp"

namespace lodge::test {
namespace {

using ::testing::ElementsAre;

struct Slot {
  int count = 0;
  NodeRef target;
  std::vector<NodeRef> more;
  void describe(Fields& f) { f.add("count", count).add("target", target).add("more", more); }
};

class Settings : public Behaviour {
 public:
  static constexpr const char* type_name = "Settings";
  int number = 0;
  float ratio = 0;
  bool flag = false;
  std::string text;
  Vec3 where;
  std::vector<int> numbers;
  std::vector<bool> switches;
  std::vector<std::string> names;
  Slot slot;
  std::vector<Slot> slots;
  NodeRef inside, outside, self_ref;
  BehaviourRef<Probe> probe_ref;
  const Picture* picture = nullptr;
  int not_a_setting = 0;

  void describe(Fields& f) override {
    f.add("number", number)
        .add("ratio", ratio)
        .add("flag", flag)
        .add("text", text)
        .add("where", where)
        .add("numbers", numbers)
        .add("switches", switches)
        .add("names", names)
        .add("slot", slot)
        .add("slots", slots)
        .add("inside", inside)
        .add("outside", outside)
        .add("self_ref", self_ref)
        .add("probe_ref", probe_ref)
        .add("picture", picture);
  }
};

class CopyTest : public EngineTest {
 protected:
  CopyTest() { registry.add<Settings>(); }
};

TEST_F(CopyTest, SettingsAreCopiedAndReferencesIntoTheSubtreeFollowTheCopy) {
  Picture pic;
  Node& outside = node("outside");
  probe(outside);
  Node& orig = node("orig");
  Node& inner = node("inner", &orig);
  Node& deep = node("deep", &inner);
  probe(deep);
  Settings& s = orig.add<Settings>();
  s.number = 7;
  s.ratio = 0.25f;
  s.flag = true;
  s.text = "seven";
  s.where = {1, 2, 3};
  s.numbers = {1, 2, 3};
  s.switches = {true, false, true};
  s.names = {"x", "y"};
  s.slot = {4, &inner, {&deep, &outside}};
  s.slots = {{1, &deep, {}}, {2, &outside, {&orig}}};
  s.inside = &inner;
  s.outside = &outside;
  s.self_ref = &orig;
  s.probe_ref = &deep;
  s.picture = &pic;
  s.not_a_setting = 99;

  Node& copy = world.instantiate(orig);
  Node* c_inner = copy.child("inner");
  ASSERT_NE(c_inner, nullptr);
  Node* c_deep = c_inner->child("deep");
  ASSERT_NE(c_deep, nullptr);
  Settings* c = copy.get<Settings>();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c, &s);

  EXPECT_EQ(c->number, 7);
  EXPECT_EQ(c->ratio, 0.25f);
  EXPECT_TRUE(c->flag);
  EXPECT_EQ(c->text, "seven");
  EXPECT_EQ(c->where, (Vec3{1, 2, 3}));
  EXPECT_EQ(c->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(c->switches, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(c->names, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(c->picture, &pic);
  EXPECT_EQ(c->not_a_setting, 0);  // only what describe lists is a setting

  struct Ref {
    const char* name;
    Node* got;
    Node* want;
  };
  for (const Ref& r :
       {Ref{"inside", c->inside.get(), c_inner}, Ref{"outside", c->outside.get(), &outside},
        Ref{"self", c->self_ref.get(), &copy},
        Ref{"behaviour ref", c->probe_ref.get() ? &c->probe_ref->node() : nullptr, c_deep},
        Ref{"record", c->slot.target.get(), c_inner},
        Ref{"list in record [0]", c->slot.more[0].get(), c_deep},
        Ref{"list in record [1]", c->slot.more[1].get(), &outside},
        Ref{"list of records [0]", c->slots[0].target.get(), c_deep},
        Ref{"list of records [1]", c->slots[1].target.get(), &outside},
        Ref{"nested list [1][0]", c->slots[1].more[0].get(), &copy}})
    EXPECT_EQ(r.got, r.want) << r.name;
  EXPECT_EQ(c->slot.count, 4);
  EXPECT_EQ(c->slots[1].count, 2);

  // The copy owns its values: changing them leaves the original alone.
  c->numbers.push_back(4);
  c->slots[0].count = 10;
  EXPECT_EQ(s.numbers.size(), 3u);
  EXPECT_EQ(s.slots[0].count, 1);
  EXPECT_EQ(s.inside.get(), &inner);
}

TEST_F(CopyTest, CopyKeepsComponentsFlagsAndTransformsAndWakesOnItsOwn) {
  Picture pic{"card", "card.png", 200, 100, 100, {0.5f, 0.5f}};
  Node& holder = node("holder");
  Node& orig = node("orig", &holder);
  orig.set_tag("Finish");
  orig.set_local_position({1, 2, 3});
  orig.set_local_rotation({0, 0, 30});
  orig.set_local_scale({2, 2, 1});
  Sprite& sp = orig.add_sprite();
  sp.picture = &pic;
  sp.sorting_order = 4;
  sp.color = {1, 0, 0, 0.5f};
  BoxCollider& col = orig.add_collider();
  col.size = {0.5f, 0.25f};  // set by hand, unlike the picture's
  col.offset = {0.1f, 0};
  col.trigger = true;
  orig.add_text().text = "hello";
  Node& off_child = node("off_child", &orig);
  off_child.set_active(false);
  probe(off_child);
  Node& on_child = node("on_child", &orig);
  Probe& disabled = probe(on_child);
  disabled.label = "disabled";
  disabled.set_enabled(false);
  Probe& enabled = probe(on_child);
  enabled.label = "enabled";
  Node& disabled_collider = node("disabled_collider", &orig);
  disabled_collider.add_collider().set_enabled(false);
  world.step();
  take();

  Node& copy = world.instantiate(orig, &world.root());
  EXPECT_EQ(copy.parent(), &world.root());
  EXPECT_EQ(copy.name(), "orig");
  EXPECT_EQ(copy.tag(), "Finish");
  EXPECT_EQ(copy.local_position(), (Vec3{1, 2, 3}));
  EXPECT_EQ(copy.local_rotation(), (Vec3{0, 0, 30}));
  EXPECT_EQ(copy.local_scale(), (Vec3{2, 2, 1}));
  ASSERT_NE(copy.sprite(), nullptr);
  EXPECT_EQ(copy.sprite()->picture, &pic);
  EXPECT_EQ(copy.sprite()->sorting_order, 4);
  EXPECT_EQ(copy.sprite()->color, (Color{1, 0, 0, 0.5f}));
  ASSERT_NE(copy.collider(), nullptr);
  EXPECT_NE(copy.collider(), &col);
  EXPECT_EQ(copy.collider()->size, (Vec2{0.5f, 0.25f}));
  EXPECT_EQ(copy.collider()->offset, (Vec2{0.1f, 0}));
  EXPECT_TRUE(copy.collider()->trigger);
  EXPECT_TRUE(copy.collider()->enabled());
  ASSERT_NE(copy.text(), nullptr);
  EXPECT_EQ(copy.text()->text, "hello");

  Node* c_off = copy.child("off_child");
  Node* c_on = copy.child("on_child");
  ASSERT_TRUE(c_off && c_on);
  EXPECT_FALSE(c_off->active_self());
  EXPECT_FALSE(c_off->active_in_hierarchy());
  EXPECT_TRUE(c_on->active_in_hierarchy());
  ASSERT_EQ(c_on->behaviours().size(), 2u);
  EXPECT_FALSE(c_on->behaviours()[0]->enabled());
  EXPECT_TRUE(c_on->behaviours()[1]->enabled());
  EXPECT_FALSE(copy.child("disabled_collider")->collider()->enabled());

  // The copy's behaviours wake as new ones; their hook actions are not settings, and the
  // label is not one either, so they report under their node's name.
  EXPECT_THAT(take(), ElementsAre("on_child.awake", "on_child.awake", "on_child.enable"));
  world.step();
  EXPECT_THAT(take(), ElementsAre("on_child.start", "enabled.update", "on_child.update"));
  // Moved away from the original, the copy answers the pick on its own.
  copy.set_local_position({5, 0, 0});
  EXPECT_EQ(world.collider_at({5, 0}), copy.collider());
  EXPECT_EQ(world.collider_at({1, 2}), &col);
}

TEST_F(CopyTest, CopyOfAnInactiveNodeStaysInactiveUntilTurnedOn) {
  Node& orig = node("orig");
  probe(orig);
  orig.set_active(false);
  take();
  Node& copy = world.instantiate(orig);
  EXPECT_FALSE(copy.active_self());
  world.step();
  EXPECT_TRUE(take().empty());
  copy.set_active(true);
  EXPECT_THAT(take(), ElementsAre("orig.awake", "orig.enable"));
}

}  // namespace
}  // namespace lodge::test
