// Delayed calls: when they fire, in which order, and what drops them.

#include "probe.hpp"

namespace lodge::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DelayedCallTest : public EngineTest {
 protected:
  // Steps until `frame` and returns the ping lines seen.
  Lines run_to(std::uint64_t frame) {
    while (world.frame() < frame) world.step();
    return take("ping");
  }
};

TEST_F(DelayedCallTest, FiresAtTheEarliestInTheNextFrame) {
  struct Row {
    const char* name;
    float delay;
    bool by_name;
    std::uint64_t scheduled_in;  // 0: between frames, before the first one
    std::uint64_t fires_in;
  };
  const std::vector<Row> rows = {
      {"delay 0 before the first frame", 0, false, 0, 1},
      {"delay 0 inside frame 1", 0, false, 1, 2},
      {"delay 0 by name inside frame 1", 0, true, 1, 2},
      {"negative delay counts as 0", -1, false, 1, 2},
      {"half a frame", 0.5f / 60, false, 1, 2},
      {"one second from the start", 1, true, 0, 60},
      {"half a second from frame 1", 0.5f, false, 1, 31},
  };
  for (const Row& r : rows) {
    MemoryLog fresh_log;
    World w(fresh_log, registry);
    Probe& p = w.create_node("a").add<Probe>();
    auto schedule = [&r](Probe& self) {
      if (r.by_name)
        EXPECT_TRUE(self.invoke("ping", r.delay));
      else
        self.invoke(&Probe::ping, r.delay);
    };
    if (r.scheduled_in == 0)
      schedule(p);
    else
      p.at_update = [&](Probe& self) {
        if (w.frame() == r.scheduled_in) schedule(self);
      };
    Lines fired;
    for (int i = 0; i < 80; ++i) {
      w.step();
      for (auto& l : w.shared<Journal>().lines)
        if (l.find("ping") != std::string::npos) fired.push_back(l);
      w.shared<Journal>().lines.clear();
    }
    EXPECT_EQ(fired, Lines{"a.ping@" + std::to_string(r.fires_in)}) << r.name;
  }
}

TEST_F(DelayedCallTest, UnknownOperationNameSchedulesNothing) {
  Probe& p = probe(node("a"));
  EXPECT_FALSE(p.invoke("no_such_op", 0));
  EXPECT_TRUE(p.call("ping"));
  EXPECT_FALSE(p.call("no_such_op"));
  take();
  world.step();
  EXPECT_THAT(take("ping"), IsEmpty());
}

TEST_F(DelayedCallTest, CallsDueInOneFrameFireByDueTimeThenBySchedulingOrder) {
  Probe& late = probe(node("late"));
  Probe& first = probe(node("first"));
  Probe& second = probe(node("second"));
  Probe& by_name = probe(node("by_name"));
  // All come due within the first frame (1/60 s).
  late.invoke(&Probe::ping, 0.012f);
  first.invoke(&Probe::ping, 0.004f);
  second.invoke(&Probe::ping, 0.004f);
  by_name.invoke("ping", 0.004f);
  world.step();
  EXPECT_THAT(take("ping"),
              ElementsAre("first.ping@1", "second.ping@1", "by_name.ping@1", "late.ping@1"));
}

TEST_F(DelayedCallTest, CallScheduledByADelayedCallWaitsForTheNextFrame) {
  Probe& p = probe(node("a"));
  int chained = 0;
  p.at_ping = [&](Probe& self) {
    if (++chained < 3) self.invoke(&Probe::ping, 0);
  };
  p.invoke(&Probe::ping, 0);
  EXPECT_THAT(run_to(5), ElementsAre("a.ping@1", "a.ping@2", "a.ping@3"));
}

TEST_F(DelayedCallTest, FiresOnInactiveNodesAndIsDroppedOnlyByDestruction) {
  struct Row {
    const char* name;
    std::function<void(World&, Node& parent, Node& self, Probe&)> after_scheduling;
    bool fires;
  };
  const std::vector<Row> rows = {
      {"untouched", [](World&, Node&, Node&, Probe&) {}, true},
      {"node off", [](World&, Node&, Node& n, Probe&) { n.set_active(false); }, true},
      {"parent off", [](World&, Node& p, Node&, Probe&) { p.set_active(false); }, true},
      {"behaviour disabled", [](World&, Node&, Node&, Probe& b) { b.set_enabled(false); }, true},
      {"node destroyed", [](World& w, Node&, Node& n, Probe&) { w.destroy(n); }, false},
      {"parent destroyed", [](World& w, Node& p, Node&, Probe&) { w.destroy(p); }, false},
      {"node off, then destroyed",
       [](World& w, Node&, Node& n, Probe&) {
         n.set_active(false);
         w.destroy(n);
       },
       false},
  };
  for (const Row& r : rows) {
    MemoryLog fresh_log;
    World w(fresh_log, registry);
    Node& parent = w.create_node("parent");
    Node& self = w.create_node("self", &parent);
    Probe& p = self.add<Probe>();
    p.invoke(&Probe::ping, 0.1f);
    p.invoke("ping", 0.2f);
    w.step();
    r.after_scheduling(w, parent, self, p);
    for (int i = 0; i < 30; ++i) w.step();
    Lines pings;
    for (auto& l : w.shared<Journal>().lines)
      if (l.find("ping") != std::string::npos) pings.push_back(l);
    EXPECT_EQ(pings.size(), r.fires ? 2u : 0u) << r.name;
  }
}

}  // namespace
}  // namespace lodge::test
