// Tweens: timing, easing, loops, sequences, kills, and what happens around them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "backends/common/memory_log.hpp"
#include "engine/world.hpp"

namespace lodge {
namespace {

class TweenTest : public ::testing::Test {
 protected:
  MemoryLog log;
  BehaviourRegistry registry;
  World world{log, registry};
  Tweens& tweens = world.tweens();

  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step();
  }
  // Steps until the world has run frame `f`.
  void run_to(std::uint64_t f) {
    while (world.frame() < f) world.step();
  }
  std::string at_frame(const char* what) const {
    return std::string(what) + "@" + std::to_string(world.frame());
  }
};

// Frames are 1/60 s in float, a hair longer, so a loop boundary that falls on a frame is
// crossed in that frame; values there are checked with a margin.
void expect_near(Vec3 got, Vec3 want, float margin = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, margin);
  EXPECT_NEAR(got.y, want.y, margin);
  EXPECT_NEAR(got.z, want.z, margin);
}

using TweenEaseTest = TweenTest;

TEST_F(TweenEaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
  for (int e = 0; e <= static_cast<int>(Ease::out_bounce); ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(ease_value(static_cast<Ease>(e), 0), 0.0f);
    EXPECT_EQ(ease_value(static_cast<Ease>(e), 1), 1.0f);
    EXPECT_EQ(ease_value(static_cast<Ease>(e), -0.5f), 0.0f);
    EXPECT_EQ(ease_value(static_cast<Ease>(e), 1.5f), 1.0f);
  }
  EXPECT_FLOAT_EQ(ease_value(Ease::out_quad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(ease_value(Ease::in_quad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(ease_value(Ease::in_out_quad, 0.5f), 0.5f);
  EXPECT_GT(ease_value(Ease::out_back, 0.7f), 1.0f);  // overshoots, then settles
  EXPECT_LT(ease_value(Ease::in_back, 0.2f), 0.0f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  Node& n = world.create_node("n");
  tweens.local_move_x(n, 1, 1);
  steps(30);
  EXPECT_NEAR(n.local_position().x, 0.75f, 1e-4);
  steps(30);
  EXPECT_EQ(n.local_position().x, 1.0f);
}

// --- rotation -------------------------------------------------------------------------------

TEST_F(TweenTest, RotateTakesTheShorterArcAndReadsBackInRange) {
  Node& n = world.create_node("n");
  tweens.rotate(n, {0, 0, -45}, 0.5f);
  for (int i = 0; i < 30; ++i) {
    world.step();
    float z = n.local_rotation().z;
    ASSERT_TRUE(z == 0 || (z >= 315 && z < 360)) << "frame " << world.frame() << ": " << z;
  }
  EXPECT_NEAR(n.local_rotation().z, 315, 1e-3);
}

TEST_F(TweenTest, RotateFrom350To10TurnsTwentyDegreesThroughZero) {
  Node& n = world.create_node("n");
  n.set_local_rotation({0, 0, 350});
  tweens.rotate(n, {0, 0, 10}, 0.5f).ease(Ease::linear);
  float turned = 0, last = 350;
  bool above_350 = false, below_10 = false;
  for (int i = 0; i < 30; ++i) {
    world.step();
    float z = n.local_rotation().z;
    ASSERT_GE(z, 0);
    ASSERT_LT(z, 360);
    float d = z - last;
    if (d < -180) d += 360;  // through 0
    ASSERT_GE(d, 0) << "frame " << world.frame() << " went backwards";
    turned += d;
    last = z;
    above_350 = above_350 || z > 350;
    below_10 = below_10 || (z < 10 && i < 29);
  }
  EXPECT_NEAR(turned, 20, 1e-3);
  EXPECT_NEAR(n.local_rotation().z, 10, 1e-3);
  EXPECT_TRUE(above_350);
  EXPECT_TRUE(below_10);
}

// --- loops ----------------------------------------------------------------------------------

TEST_F(TweenTest, YoyoPulseLoopsForever) {
  Node& n = world.create_node("piece");
  const Vec3 s{2, 3, 1};
  n.set_local_scale(s);
  Sequence pulse = tweens.sequence();
  pulse.append(tweens.scale(n, {1.15f * s.x, 1.15f * s.y, s.z}, 0.5f))
      .append(tweens.scale(n, s, 0.5f))
      .loops(-1, LoopType::yoyo)
      .keep();
  bool completed = false;
  pulse.on_complete([&] { completed = true; });

  float peak = 0;
  for (int half = 1; half <= 40; ++half) {  // 20 s
    steps(30);
    Vec3 now = n.local_scale();
    const float want = half % 2 ? 1.15f : 1.0f;
    ASSERT_NEAR(now.x, want * s.x, 1e-3) << "after " << half * 0.5 << " s";
    ASSERT_NEAR(now.y, want * s.y, 1e-3) << "after " << half * 0.5 << " s";
    ASSERT_EQ(now.z, s.z);
    peak = std::max(peak, now.x);
  }
  EXPECT_LE(peak, 1.15f * s.x + 1e-4f);
  EXPECT_TRUE(pulse.is_playing());
  EXPECT_FALSE(pulse.is_complete());
  EXPECT_FALSE(completed);

  steps(7);
  Vec3 held = n.local_scale();
  pulse.kill();
  steps(30);
  EXPECT_EQ(n.local_scale(), held);
  EXPECT_FALSE(pulse.is_active());
  EXPECT_FALSE(completed);
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, RestartLoopsReplayFromTheStartAndCompleteOnce) {
  Node& n = world.create_node("n");
  int done = 0;
  tweens.local_move_x(n, 1, 0.5f).ease(Ease::linear).loops(3).on_complete([&] { ++done; });
  steps(45);
  EXPECT_NEAR(n.local_position().x, 0.5f, 1e-4);  // halfway through the second pass
  steps(44);
  EXPECT_EQ(done, 0);
  world.step();  // 1.5 s
  EXPECT_EQ(n.local_position().x, 1.0f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, EvenYoyoLoopsEndWhereTheyBegan) {
  Node& n = world.create_node("n");
  n.set_local_position({0.25f, 0, 0});
  Tween t = tweens.local_move_x(n, 1, 0.5f).ease(Ease::linear).loops(2, LoopType::yoyo);
  steps(30);
  EXPECT_NEAR(n.local_position().x, 1.0f, 1e-4);
  steps(15);
  EXPECT_NEAR(n.local_position().x, 0.625f, 1e-4);
  steps(15);
  EXPECT_EQ(n.local_position().x, 0.25f);
  EXPECT_FALSE(t.is_active());
}

// --- sequences ------------------------------------------------------------------------------

TEST_F(TweenTest, SequenceWithAPausePlaysEachPartInTurn) {
  Node& n = world.create_node("n");
  std::vector<std::string> seen;
  Sequence seq = tweens.sequence();
  seq.append(tweens.local_move_x(n, 1, 0.5f).ease(Ease::linear))
      .append_callback([&] { seen.push_back(at_frame("first done")); })
      .append_interval(0.25f)
      .append(tweens.local_move_x(n, 2, 0.5f).ease(Ease::linear))
      .append_callback([&] { seen.push_back(at_frame("second done")); })
      .on_complete([&] { seen.push_back(at_frame("complete")); });
  EXPECT_FLOAT_EQ(seq.duration(), 1.25f);

  run_to(15);
  EXPECT_NEAR(n.local_position().x, 0.5f, 1e-4);
  run_to(30);
  EXPECT_EQ(n.local_position().x, 1.0f);
  for (std::uint64_t f = 31; f <= 45; ++f) {  // the pause: 0.5 s to 0.75 s
    run_to(f);
    ASSERT_NEAR(n.local_position().x, 1.0f, 1e-5) << "frame " << f;
  }
  run_to(46);
  EXPECT_NEAR(n.local_position().x, 1 + 1.0f / 30, 1e-4);
  run_to(60);
  EXPECT_NEAR(n.local_position().x, 1.5f, 1e-4);
  EXPECT_TRUE(seq.is_playing());
  run_to(75);
  EXPECT_EQ(n.local_position().x, 2.0f);
  EXPECT_EQ(seen, (std::vector<std::string>{"first done@30", "second done@75", "complete@75"}));
  EXPECT_FALSE(seq.is_active());
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, SequenceTweensTakeTheirStartWhenReached) {
  Node& n = world.create_node("n");
  Sequence seq = tweens.sequence();
  seq.append(tweens.local_move_x(n, 1, 0.5f).ease(Ease::linear))
      .append(tweens.local_move_y(n, 1, 0.5f).ease(Ease::linear));
  steps(20);
  n.set_local_position({n.local_position().x, 4, 0});  // by hand, before the second part
  steps(25);
  EXPECT_NEAR(n.local_position().y, 2.5f, 1e-4);
  steps(15);
  EXPECT_EQ(n.local_position(), Vec3(1, 1, 0));
}

// The timeline runs by time, whatever order its items were added in; items of the same time
// run in the order they were added.
TEST_F(TweenTest, SequenceItemsRunByTimeAndTiesInTheOrderAdded) {
  Node& n = world.create_node("n");
  std::vector<std::string> seen;
  Sequence seq = tweens.sequence();
  seq.append_interval(0.5f)
      .append_callback([&] { seen.push_back(at_frame("a")); })
      .append_callback([&] { seen.push_back(at_frame("b")); })
      .insert(0.1f, tweens.local_move_x(n, 1, 0.1f).on_complete([&] {
        seen.push_back(at_frame("inserted"));
      }))
      .append_callback([&] { seen.push_back(at_frame("c")); });
  run_to(40);
  EXPECT_EQ(seen, (std::vector<std::string>{"inserted@12", "a@30", "b@30", "c@30"}));
}

TEST_F(TweenTest, JoinedTweensRunTogether) {
  Node& n = world.create_node("n");
  Sequence seq = tweens.sequence();
  seq.append(tweens.local_move_x(n, 2, 0.4f)).join(tweens.local_move_y(n, 3, 0.4f));
  EXPECT_FLOAT_EQ(seq.duration(), 0.4f);
  steps(24);
  EXPECT_EQ(n.local_position(), Vec3(2, 3, 0));
}

TEST_F(TweenTest, SequenceDelayAndLoopsRunItsCallbacksOncePerPass) {
  Node& n = world.create_node("n");
  std::vector<std::string> seen;
  Sequence seq = tweens.sequence();
  seq.append_callback([&] { seen.push_back(at_frame("begin")); })
      .append(tweens.local_move_x(n, 1, 0.26f).ease(Ease::linear))
      .delay(0.5f)
      .loops(3);
  run_to(29);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(n.local_position().x, 0.0f);
  run_to(80);
  // The delay ends in frame 30; each pass is 15.6 frames and begins with the callback.
  EXPECT_EQ(seen, (std::vector<std::string>{"begin@30", "begin@46", "begin@62"}));
  EXPECT_EQ(n.local_position().x, 1.0f);
  EXPECT_FALSE(seq.is_active());
}

TEST_F(TweenTest, YoyoSequencePlaysItsPartsBackwards) {
  Node& n = world.create_node("n");
  Sequence seq = tweens.sequence();
  seq.append(tweens.local_move_x(n, 1, 0.5f).ease(Ease::linear))
      .append(tweens.local_move_y(n, 1, 0.5f).ease(Ease::linear))
      .loops(2, LoopType::yoyo);
  steps(60);
  expect_near(n.local_position(), {1, 1, 0});
  steps(15);  // the y part undoes itself first
  EXPECT_NEAR(n.local_position().y, 0.5f, 1e-4);
  EXPECT_EQ(n.local_position().x, 1.0f);
  steps(30);
  EXPECT_NEAR(n.local_position().x, 0.5f, 1e-4);
  EXPECT_EQ(n.local_position().y, 0.0f);
  steps(15);
  EXPECT_EQ(n.local_position(), Vec3(0, 0, 0));
  EXPECT_FALSE(seq.is_active());
}

TEST_F(TweenTest, SequencesNestAndReplayTheirInsidesEachPass) {
  Node& n = world.create_node("n");
  int inner_calls = 0;
  Sequence inner = tweens.sequence();
  inner.append(tweens.local_move_x(n, 1, 0.2f).ease(Ease::linear)).append_callback([&] {
    ++inner_calls;
  });
  Sequence outer = tweens.sequence();
  outer.append(inner).append(tweens.local_move_y(n, 1, 0.2f).ease(Ease::linear)).loops(2);
  EXPECT_FLOAT_EQ(outer.duration(), 0.4f);
  steps(6);
  EXPECT_NEAR(n.local_position().x, 0.5f, 1e-4);
  steps(17);  // near the end of the first pass
  EXPECT_NEAR(n.local_position().y, 11.0f / 12, 1e-4);
  EXPECT_EQ(inner_calls, 1);
  steps(7);  // 0.5 s: the second pass put both parts back at their start and replays them
  EXPECT_NEAR(n.local_position().x, 0.5f, 1e-4);
  EXPECT_NEAR(n.local_position().y, 0.0f, 1e-4);
  steps(6);
  EXPECT_NEAR(n.local_position().x, 1.0f, 1e-4);
  EXPECT_EQ(inner_calls, 2);
  steps(12);
  EXPECT_EQ(n.local_position(), Vec3(1, 1, 0));
  EXPECT_FALSE(outer.is_active());
  EXPECT_FALSE(inner.is_active());
}

TEST_F(TweenTest, AppendingAfterTheStartIsRefusedWithALogLine) {
  Node& n = world.create_node("n");
  Sequence seq = tweens.sequence();
  seq.append(tweens.local_move_x(n, 1, 0.5f));
  world.step();
  Tween late = tweens.local_move_y(n, 1, 0.5f);
  seq.append(late);
  EXPECT_EQ(
      log.count("tween: not added to the sequence: the sequence has started or is in another"), 1u);
  EXPECT_FLOAT_EQ(seq.duration(), 0.5f);
  steps(30);
  EXPECT_EQ(n.local_position(), Vec3(1, 1, 0));  // the refused tween ran on its own
}

// --- delay and start values ------------------------------------------------------------------

TEST_F(TweenTest, DelayWaitsThenTakesTheStartValueWhenItStarts) {
  Node& n = world.create_node("n");
  Tween t = tweens.local_move_x(n, 1, 0.5f).delay(0.25f).ease(Ease::linear);
  run_to(10);
  EXPECT_EQ(n.local_position().x, 0.0f);
  EXPECT_TRUE(t.is_playing());  // waiting counts as playing
  n.set_local_position({5, 0, 0});
  run_to(15);  // the delay is over
  EXPECT_NEAR(n.local_position().x, 5.0f, 1e-4);
  run_to(30);
  EXPECT_NEAR(n.local_position().x, 3.0f, 1e-4);
  run_to(44);
  EXPECT_TRUE(t.is_active());
  run_to(45);
  EXPECT_EQ(n.local_position().x, 1.0f);
  EXPECT_FALSE(t.is_active());
}

TEST_F(TweenTest, FromOverridesTheStartValue) {
  Node& n = world.create_node("n");
  n.set_local_scale({3, 3, 3});
  tweens.scale(n, {1, 1, 1}, 0.5f).from(Vec3{0, 0, 0}).ease(Ease::linear);
  world.step();
  EXPECT_NEAR(n.local_scale().x, 1.0f / 30, 1e-4);
}

TEST_F(TweenTest, FirstUpdateIsTheFrameAfterTheOneThatMadeIt) {
  Node& n = world.create_node("n");
  std::vector<std::string> seen;
  tweens.local_move_x(n, 1, 0.5f).on_complete([&] {
    seen.push_back(at_frame("first"));
    tweens.local_move_y(n, 7, 0).on_complete([&] { seen.push_back(at_frame("second")); });
  });
  run_to(30);
  EXPECT_EQ(n.local_position().y, 0.0f);
  run_to(31);
  EXPECT_EQ(n.local_position().y, 7.0f);
  EXPECT_EQ(seen, (std::vector<std::string>{"first@30", "second@31"}));
}

// --- what each kind changes ------------------------------------------------------------------

TEST_F(TweenTest, OneAxisMovesLeaveTheOtherAxesAlone) {
  Node& n = world.create_node("n");
  tweens.local_move_x(n, 4, 0.4f);
  tweens.local_move_y(n, -2, 0.4f);
  steps(10);
  Vec3 p = n.local_position();
  n.set_local_position({p.x, p.y, 9});
  steps(14);
  EXPECT_EQ(n.local_position(), Vec3(4, -2, 9));
}

TEST_F(TweenTest, MoveReachesAWorldPositionUnderAMovedParent) {
  Node& parent = world.create_node("parent");
  parent.set_local_position({10, 0, 0});
  parent.set_local_scale({2, 2, 1});
  Node& child = world.create_node("child", &parent);
  tweens.move(child, {12, 4, 0}, 0.5f);
  steps(30);
  EXPECT_NEAR(child.position().x, 12, 1e-4);
  EXPECT_NEAR(child.position().y, 4, 1e-4);
  EXPECT_NEAR(child.local_position().x, 1, 1e-4);
  EXPECT_NEAR(child.local_position().y, 2, 1e-4);
}

TEST_F(TweenTest, FadeChangesTheSpriteAndTextAlpha) {
  Node& n = world.create_node("label");
  n.add_sprite().set_alpha(0);
  n.add_text().color.a = 0.5f;
  tweens.fade(n, 1, 0.2f).ease(Ease::linear);
  steps(6);
  EXPECT_NEAR(n.sprite()->alpha(), 0.5f, 1e-4);
  EXPECT_NEAR(n.text()->color.a, 0.75f, 1e-4);
  steps(6);
  EXPECT_EQ(n.sprite()->alpha(), 1.0f);
  EXPECT_EQ(n.text()->color.a, 1.0f);
}

TEST_F(TweenTest, ShakeEndsExactlyAtItsOrigin) {
  Node& parent = world.create_node("scene");
  parent.set_local_position({1, 1, 0});
  Node& n = world.create_node("n", &parent);
  const Vec3 origin{3, 4, 0.5f};
  n.set_local_position(origin);
  Tween t = tweens.shake_position(n, 0.5f, {0.1f, 0.1f, 0}, 10, 90, true);
  float widest = 0;
  for (int i = 0; i < 29; ++i) {
    world.step();
    Vec3 d = n.local_position() - origin;
    ASSERT_LE(std::fabs(d.x), 0.1f + 1e-5f);
    ASSERT_LE(std::fabs(d.y), 0.1f + 1e-5f);
    ASSERT_EQ(d.z, 0.0f);
    widest = std::max(widest, d.length());
  }
  EXPECT_GT(widest, 0.02f);
  EXPECT_TRUE(t.is_active());
  world.step();
  EXPECT_EQ(n.local_position(), origin);
  EXPECT_FALSE(t.is_active());
}

TEST_F(TweenTest, SeededShakesReplay) {
  auto trace = [this](std::uint32_t seed) {
    World w(log, registry, seed);
    Node& n = w.create_node("n");
    w.tweens().shake_position(n, 0.5f, {0.1f, 0.1f, 0.1f}, 10, 90, false);
    std::vector<float> out;
    for (int i = 0; i < 30; ++i) {
      w.step();
      Vec3 p = n.local_position();
      out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  };
  EXPECT_EQ(trace(7), trace(7));
  EXPECT_NE(trace(7), trace(8));
}

// --- zero duration, keep, restart ------------------------------------------------------------

TEST_F(TweenTest, ZeroDurationJumpsToItsEndOnTheFirstUpdate) {
  Node& n = world.create_node("n");
  n.add_sprite();
  int done = 0, updates = 0;
  Tween t =
      tweens.local_move(n, {1, 2, 3}, 0).on_complete([&] { ++done; }).on_update([&] { ++updates; });
  tweens.fade(n, 0.25f, 0);
  EXPECT_EQ(n.local_position(), Vec3(0, 0, 0));
  EXPECT_TRUE(t.is_playing());
  world.step();
  EXPECT_EQ(n.local_position(), Vec3(1, 2, 3));
  EXPECT_EQ(n.sprite()->alpha(), 0.25f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(t.is_active());
  steps(3);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, KeptTweenStaysAfterCompletingAndRestarts) {
  Node& n = world.create_node("n");
  int done = 0;
  Tween t = tweens.local_move_x(n, 1, 0.5f).keep().on_complete([&] { ++done; });
  steps(30);
  EXPECT_EQ(n.local_position().x, 1.0f);
  EXPECT_EQ(done, 1);
  steps(10);
  EXPECT_TRUE(t.is_active());
  EXPECT_TRUE(t.is_complete());
  EXPECT_FALSE(t.is_playing());
  EXPECT_EQ(tweens.count(), 1u);

  t.restart();  // back to the start values at once, which were taken at the first start
  EXPECT_EQ(n.local_position().x, 0.0f);
  EXPECT_TRUE(t.is_playing());
  steps(15);
  EXPECT_NEAR(n.local_position().x, 0.75f, 1e-4);
  steps(15);
  EXPECT_EQ(n.local_position().x, 1.0f);
  EXPECT_EQ(done, 2);

  t.rewind();
  EXPECT_EQ(n.local_position().x, 0.0f);
  EXPECT_FALSE(t.is_playing());
  steps(10);
  EXPECT_EQ(n.local_position().x, 0.0f);
  t.play();
  steps(30);
  EXPECT_EQ(n.local_position().x, 1.0f);
  EXPECT_EQ(done, 3);

  t.kill();
  EXPECT_FALSE(t.is_active());
  steps(1);
  EXPECT_EQ(tweens.count(), 0u);
  t.restart();  // a killed tween stays dead
  steps(10);
  EXPECT_EQ(n.local_position().x, 1.0f);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
  Node& n = world.create_node("n");
  Tween t = tweens.local_move_x(n, 1, 0.5f).ease(Ease::linear);
  steps(15);
  t.pause();
  steps(20);
  EXPECT_NEAR(n.local_position().x, 0.5f, 1e-4);
  EXPECT_FALSE(t.is_playing());
  EXPECT_TRUE(t.is_active());
  t.play();
  steps(15);
  EXPECT_EQ(n.local_position().x, 1.0f);
}

// --- kill -----------------------------------------------------------------------------------

TEST_F(TweenTest, KillMidwayStaysWhereItWasWithoutCallback) {
  Node& n = world.create_node("n");
  bool done = false;
  Tween t = tweens.local_move(n, {2, 0, 0}, 1).ease(Ease::linear).on_complete([&] { done = true; });
  steps(30);
  t.kill();
  Vec3 held = n.local_position();
  EXPECT_NEAR(held.x, 1.0f, 1e-4);
  steps(60);
  EXPECT_EQ(n.local_position(), held);
  EXPECT_FALSE(done);
  EXPECT_FALSE(t.is_active());
  EXPECT_FALSE(t.is_playing());
  t.kill();  // again, and through an empty handle: nothing happens
  Tween().kill();
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
  Node& n = world.create_node("n");
  bool done = false;
  Tween t = tweens.local_move_x(n, 2, 1).delay(5).on_complete([&] { done = true; });
  world.step();
  t.kill(true);  // still in its delay
  EXPECT_EQ(n.local_position().x, 2.0f);
  EXPECT_TRUE(done);
  EXPECT_FALSE(t.is_active());

  Tween endless = tweens.local_move_y(n, 3, 0.5f).loops(-1, LoopType::yoyo);
  steps(45);  // on the way back
  endless.kill(true);
  EXPECT_EQ(n.local_position().y, 3.0f);
}

TEST_F(TweenTest, KillAllAndCompletingAKeptTweenOnce) {
  Node& n = world.create_node("n");
  int done = 0;
  Tween kept = tweens.local_move_x(n, 1, 0).keep().on_complete([&] { ++done; });
  tweens.local_move_y(n, 1, 1);
  tweens.sequence().append_interval(1);
  world.step();
  EXPECT_EQ(tweens.count(), 3u);
  tweens.kill_all(true);
  EXPECT_EQ(done, 1);  // it had completed already
  EXPECT_EQ(n.local_position(), Vec3(1, 1, 0));
  EXPECT_EQ(tweens.count(), 0u);
  EXPECT_FALSE(kept.is_active());
}

TEST_F(TweenTest, KillTargetStopsEveryTweenOfThatNode) {
  Node& a = world.create_node("a");
  Node& b = world.create_node("b");
  a.add_sprite();
  tweens.local_move_x(a, 5, 1).ease(Ease::linear);
  tweens.fade(a, 0, 1).ease(Ease::linear);
  Tween other = tweens.scale(b, {2, 2, 2}, 0.5f);
  Sequence both = tweens.sequence();
  both.append(tweens.local_move_y(a, 5, 0.5f)).join(tweens.local_move_y(b, 5, 0.5f));
  bool linked_ran = false;
  Sequence linked = tweens.sequence();
  linked.link(a).append_interval(1).append_callback([&] { linked_ran = true; });

  steps(10);
  EXPECT_EQ(tweens.kill_target(a), 4);  // two tweens, one inside a sequence, one linked sequence
  Vec3 pos = a.local_position();
  float alpha = a.sprite()->alpha();
  EXPECT_GT(pos.x, 0);
  EXPECT_LT(alpha, 1);

  steps(60);
  EXPECT_EQ(a.local_position(), pos);
  EXPECT_EQ(a.sprite()->alpha(), alpha);
  EXPECT_EQ(b.local_scale(), Vec3(2, 2, 2));  // b's tweens went on
  EXPECT_EQ(b.local_position().y, 5.0f);
  EXPECT_FALSE(linked_ran);
  EXPECT_FALSE(linked.is_active());
  EXPECT_FALSE(other.is_active());  // completed
  EXPECT_EQ(tweens.kill_target(a), 0);
}

TEST_F(TweenTest, KillingATweenInASequenceSilencesItAndKeepsTheTiming) {
  Node& n = world.create_node("n");
  Tween first = tweens.local_move_x(n, 1, 0.5f);
  Tween second = tweens.local_move_y(n, 1, 0.5f);
  std::vector<std::string> seen;
  Sequence seq = tweens.sequence();
  seq.append(first).append(second).on_complete([&] { seen.push_back(at_frame("complete")); });
  steps(10);
  float x = n.local_position().x;
  first.kill();
  EXPECT_FALSE(first.is_active());
  EXPECT_TRUE(second.is_active());
  steps(50);
  EXPECT_EQ(n.local_position().x, x);
  EXPECT_EQ(n.local_position().y, 1.0f);
  EXPECT_EQ(seen, (std::vector<std::string>{"complete@60"}));
  EXPECT_FALSE(second.is_active());  // gone with its sequence
}

// --- lifetime and callbacks ------------------------------------------------------------------

TEST_F(TweenTest, DestroyedTargetEndsQuietly) {
  Node& n = world.create_node("n");
  n.add_sprite();
  Node& keep_me = world.create_node("other");
  int updates = 0;
  bool done = false, seq_callback = false, seq_done = false;
  Tween t = tweens.fade(n, 0, 1).on_update([&] { ++updates; }).on_complete([&] { done = true; });
  Sequence seq = tweens.sequence();
  seq.append(tweens.local_move_x(keep_me, 1, 0.5f))
      .join(tweens.local_move_x(n, 1, 0.5f))
      .append_callback([&] { seq_callback = true; })
      .on_complete([&] { seq_done = true; });
  steps(10);
  world.destroy(n);  // gone at the end of the next frame
  world.step();
  int seen = updates;
  EXPECT_EQ(seen, 11);
  steps(100);
  EXPECT_EQ(updates, seen);
  EXPECT_FALSE(done);
  EXPECT_FALSE(seq_callback);
  EXPECT_FALSE(seq_done);
  EXPECT_FALSE(t.is_active());
  EXPECT_FALSE(seq.is_active());
  EXPECT_EQ(tweens.count(), 0u);
  t.kill(true);  // a dead tween's handle is still safe
}

TEST_F(TweenTest, KeptTweenEndsWithItsNode) {
  Node& n = world.create_node("n");
  Tween t = tweens.local_move_x(n, 1, 0).keep();
  world.step();
  EXPECT_TRUE(t.is_active());
  world.destroy(n);
  steps(2);
  EXPECT_FALSE(t.is_active());
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, CallbackKillingItsOwnTween) {
  Node& n = world.create_node("n");
  bool done = false;
  int updates = 0;
  Tween self;
  self = tweens.local_move_x(n, 1, 1)
             .on_update([&] {
               if (++updates == 10) self.kill();
             })
             .on_complete([&] { done = true; });
  steps(10);
  float x = n.local_position().x;
  steps(60);
  EXPECT_EQ(updates, 10);
  EXPECT_EQ(n.local_position().x, x);
  EXPECT_FALSE(done);
  EXPECT_FALSE(self.is_active());
}

TEST_F(TweenTest, SequenceCallbackKillingItsOwnSequence) {
  Node& n = world.create_node("n");
  bool done = false;
  Sequence seq = tweens.sequence();
  seq.append(tweens.local_move_x(n, 1, 0.25f))
      .append_callback([&] { seq.kill(); })
      .append(tweens.local_move_y(n, 1, 0.25f))
      .on_complete([&] { done = true; });
  steps(60);
  EXPECT_EQ(n.local_position(), Vec3(1, 0, 0));
  EXPECT_FALSE(done);
  EXPECT_FALSE(seq.is_active());
}

TEST_F(TweenTest, CallbacksMayKillRestartAndMakeOtherTweens) {
  Node& a = world.create_node("a");
  Node& b = world.create_node("b");
  Node& c = world.create_node("c");
  Tween later;  // made after the first, so updated after it in the same frame
  Tween made;
  Tween first = tweens.local_move_x(a, 1, 0.25f).keep().on_complete([&] {
    later.kill();
    made = tweens.local_move_x(c, 1, 0.25f);
  });
  later = tweens.local_move_x(b, 1, 1);
  steps(15);
  float b_x = b.local_position().x;
  EXPECT_GT(b_x, 0);
  steps(15);
  EXPECT_EQ(b.local_position().x, b_x);
  EXPECT_EQ(c.local_position().x, 1.0f);
  EXPECT_FALSE(made.is_active());

  // A kept tween restarting itself from its own completion loops by hand.
  int rounds = 0;
  first.on_complete([&] {
    if (++rounds < 3) first.restart();
  });
  first.restart();
  steps(100);
  EXPECT_EQ(rounds, 3);
  EXPECT_TRUE(first.is_complete());
}

TEST_F(TweenTest, HandlesOutliveTheirWorld) {
  Tween t;
  Sequence s;
  {
    MemoryLog l;
    World w(l, registry);
    Node& n = w.create_node("n");
    t = w.tweens().local_move_x(n, 1, 1).keep();
    s = w.tweens().sequence();
    s.append(w.tweens().local_move_y(n, 1, 1));
    w.step();
  }
  EXPECT_FALSE(t.is_active());
  EXPECT_FALSE(s.is_active());
  t.kill(true);
  s.restart();
}

}  // namespace
}  // namespace lodge
