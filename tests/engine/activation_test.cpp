// Awake, enable, start, update and disable: when each runs, on first and later activations.

#include "probe.hpp"

namespace lodge::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ActivationTest : public EngineTest {};

TEST_F(ActivationTest, FirstActivationWakesEnablesAndStartsRightBeforeTheFirstUpdate) {
  Node& a = node("a");
  probe(a);
  EXPECT_THAT(take(), ElementsAre("a.awake", "a.enable"));
  world.step();
  EXPECT_THAT(take(), ElementsAre("a.start", "a.update"));
  world.step();
  EXPECT_THAT(take(), ElementsAre("a.update"));
}

TEST_F(ActivationTest, LaterActivationsEnableAgainButNeverWakeOrStartAgain) {
  Node& parent = node("p");
  Node& c = node("c", &parent);
  Probe& p = probe(c);
  world.step();
  take();

  struct Row {
    const char* action;
    std::function<void()> run;
    Lines expected;
  };
  const std::vector<Row> rows = {
      {"parent off", [&] { parent.set_active(false); }, {"c.disable"}},
      {"step while off", [&] { world.step(); }, {}},
      {"parent on", [&] { parent.set_active(true); }, {"c.enable"}},
      {"step", [&] { world.step(); }, {"c.update"}},
      {"self off", [&] { c.set_active(false); }, {"c.disable"}},
      {"parent off under an off node", [&] { parent.set_active(false); }, {}},
      {"self on under an off parent", [&] { c.set_active(true); }, {}},
      {"parent on again", [&] { parent.set_active(true); }, {"c.enable"}},
      {"behaviour disabled", [&] { p.set_enabled(false); }, {"c.disable"}},
      {"step while disabled", [&] { world.step(); }, {}},
      {"node off while disabled", [&] { c.set_active(false); }, {}},
      {"behaviour enabled on an off node", [&] { p.set_enabled(true); }, {}},
      {"node on", [&] { c.set_active(true); }, {"c.enable"}},
      {"step after all that", [&] { world.step(); }, {"c.update"}},
  };
  for (const Row& r : rows) {
    r.run();
    EXPECT_EQ(take(), r.expected) << r.action;
  }
}

TEST_F(ActivationTest, StartWaitsForTheFirstFrameTheBehaviourIsLive) {
  struct Row {
    const char* name;
    std::function<void(Node&, Probe&)> before_first_step;
    Lines first_step;
  };
  const std::vector<Row> rows = {
      {"made inactive", [](Node& n, Probe&) { n.set_active(false); }, {}},
      {"disabled", [](Node&, Probe& p) { p.set_enabled(false); }, {}},
      {"off and on again",
       [](Node& n, Probe&) {
         n.set_active(false);
         n.set_active(true);
       },
       {"x.start", "x.update"}},
  };
  for (const Row& r : rows) {
    Node& n = node("x");
    Probe& p = probe(n);
    r.before_first_step(n, p);
    take();
    world.step();
    EXPECT_EQ(take(), r.first_step) << r.name;
    world.step();
    take();
    n.set_active(true);
    p.set_enabled(true);
    world.step();
    world.step();
    Lines later = take();
    EXPECT_EQ(std::count(later.begin(), later.end(), "x.start"), r.first_step.empty() ? 1 : 0)
        << r.name;
    world.destroy(n);
    world.step();
    take();
  }
}

TEST_F(ActivationTest, BehaviourOnAnInactiveNodeWakesOnlyWhenTheNodeTurnsOn) {
  Node& parent = node("p");
  parent.set_active(false);
  Node& c = node("c", &parent);
  probe(c);
  world.step();
  EXPECT_THAT(take(), IsEmpty());
  EXPECT_FALSE(c.active_in_hierarchy());
  EXPECT_TRUE(c.active_self());

  parent.set_active(true);
  EXPECT_THAT(take(), ElementsAre("c.awake", "c.enable"));
  world.step();
  EXPECT_THAT(take(), ElementsAre("c.start", "c.update"));
}

TEST_F(ActivationTest, DisabledBehaviourWakesButStartsAndUpdatesOnlyOnceEnabled) {
  Node& n = node("n");
  n.set_active(false);
  Probe& p = probe(n);
  p.set_enabled(false);
  n.set_active(true);
  EXPECT_THAT(take(), ElementsAre("n.awake"));
  EXPECT_FALSE(p.active_and_enabled());
  world.step();
  world.step();
  EXPECT_THAT(take(), IsEmpty());
  EXPECT_FALSE(p.started());

  p.set_enabled(true);
  EXPECT_THAT(take(), ElementsAre("n.enable"));
  world.step();
  EXPECT_THAT(take(), ElementsAre("n.start", "n.update"));
}

// A behaviour attached from inside a frame starts after the behaviour that attached it.
TEST_F(ActivationTest, BehaviourAttachedAtRunTimeStartsAfterItsMaker) {
  struct Row {
    const char* hook;
    bool from_start;
    std::vector<Lines> frames;
  };
  const std::vector<Row> rows = {
      {"update",
       false,
       {{"holder.start", "holder.update", "made.awake", "made.enable"},
        {"made.start", "holder.update", "made.update"}}},
      {"start",
       true,
       {{"holder.start", "made.awake", "made.enable", "made.start", "holder.update", "made.update"},
        {"holder.update", "made.update"}}},
  };
  for (const Row& r : rows) {
    Node& holder = node("holder");
    Node& made = node("made", &holder);
    Probe& maker = probe(holder);
    bool attached = false;
    auto attach = [&](Probe&) {
      if (attached) return;
      attached = true;
      made.add<Probe>();
    };
    (r.from_start ? maker.at_start : maker.at_update) = attach;
    take();
    for (const Lines& expected : r.frames) {
      world.step();
      EXPECT_EQ(take(), expected) << "attached in " << r.hook;
    }
    world.destroy(holder);
    world.step();
    take();
  }
}

TEST_F(ActivationTest, NodeActivatedInsideAFrameStartsInTheNextOne) {
  Node& a = node("a");
  Node& b = node("b");
  b.set_active(false);
  probe(b);
  Probe& pa = probe(a);
  pa.at_update = [&](Probe&) { b.set_active(true); };
  take();
  world.step();
  EXPECT_THAT(take(), ElementsAre("a.start", "a.update", "b.awake", "b.enable"));
  world.step();
  EXPECT_THAT(take(), ElementsAre("b.start", "a.update", "b.update"));
}

// Nodes made or moved by an activation hook below a node whose state is still changing end
// up with the state of their new parent.
// A clip moves its node only while the node is active: switched off it holds still; switched
// on again it goes on from where it stood, or starts over when it is the node's own clip. A
// node with particles as well moves at the same pace.
TEST_F(ActivationTest, AClipHoldsWhileItsNodeIsOffAndGoesOnOrStartsOverWhenOn) {
  auto clip = std::make_unique<Clip>();
  clip->name = "slide";
  clip->length = 1;
  clip->loop = true;
  clip->tracks.push_back({"", Clip::Property::local_position, {{0, {0, 0, 0}}, {1, {60, 0, 0}}}});
  const Clip* slide = clip.get();
  world.assets().clips.emplace("slide", std::move(clip));
  struct Case {
    const char* what;
    bool autoplay, particles;
    float after_pause;  // x once on again for 15 frames: 45 of 60 frames, or 15 from the start
  };
  const Case cases[] = {{"played", false, false, 45},
                        {"its own clip", true, false, 15},
                        {"with particles", false, true, 45}};
  for (const Case& c : cases) {
    Node& holder = node(std::string("holder ") + c.what);
    Node& n = node("animated", &holder);
    ClipAnimation& a = n.add_animation();
    a.clips = {slide};
    if (c.autoplay) a.autoplay = slide;
    if (c.particles) n.add_particles();
    // Off and on again, so that a clip of its own starts as the node turns on.
    holder.set_active(false);
    holder.set_active(true);
    if (!c.autoplay) a.play("slide");
    for (int i = 0; i < 30; ++i) world.step();
    EXPECT_NEAR(n.local_position().x, 30, 1e-3) << c.what;
    holder.set_active(false);
    for (int i = 0; i < 30; ++i) world.step();
    EXPECT_NEAR(n.local_position().x, 30, 1e-3) << c.what << ", while off";
    holder.set_active(true);
    for (int i = 0; i < 15; ++i) world.step();
    EXPECT_NEAR(n.local_position().x, c.after_pause, 1e-3) << c.what << ", on again";
    EXPECT_TRUE(a.is_playing()) << c.what;
    holder.set_active(false);
  }
}

TEST_F(ActivationTest, NodesAddedByAnActivationHookFollowTheirParentsState) {
  struct Row {
    const char* name;
    bool turning_on;
    bool made_in_disable;
  };
  for (const Row& r :
       {Row{"made while turning on", true, false}, Row{"made while turning off", false, true}}) {
    Node& top = node("top");
    Node& mid = node("mid", &top);
    if (r.turning_on) top.set_active(false);
    Probe& p = probe(top);
    Node* made = nullptr;
    auto make = [&](Probe&) {
      made = &world.create_node("made", &mid);
      probe(*made);
    };
    (r.made_in_disable ? p.at_disable : p.at_enable) = make;
    top.set_active(r.turning_on);
    ASSERT_NE(made, nullptr) << r.name;
    EXPECT_EQ(made->active_in_hierarchy(), r.turning_on) << r.name;
    EXPECT_EQ(mid.active_in_hierarchy(), r.turning_on) << r.name;
    Probe* mp = made->get<Probe>();
    EXPECT_EQ(mp->active_and_enabled(), r.turning_on) << r.name;
    world.step();
    EXPECT_EQ(mp->started(), r.turning_on) << r.name;
    world.destroy(top);
    world.step();
    take();
  }
}

}  // namespace
}  // namespace lodge::test
