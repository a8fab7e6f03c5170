// Overlap start and end between colliders where at least one is a trigger.

#include "probe.hpp"

namespace lodge::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class OverlapTest : public EngineTest {
 protected:
  Node& box(const std::string& name, Vec3 at, bool trigger, Node* parent = nullptr) {
    Node& n = node(name, parent);
    n.set_position(at);
    n.add_collider().trigger = trigger;
    probe(n, false);
    return n;
  }
};

TEST_F(OverlapTest, StartsAndEndsOnceAsBoxesMeetAndPart) {
  struct Row {
    const char* name;
    bool a_trigger, b_trigger;
    bool reported;
  };
  for (const Row& r :
       {Row{"trigger and solid", true, false, true}, Row{"solid and trigger", false, true, true},
        Row{"two triggers", true, true, true}, Row{"two solids", false, false, false}}) {
    MemoryLog fresh_log;
    World w(fresh_log, registry);
    Node& a = w.create_node("a");
    a.add_collider().trigger = r.a_trigger;
    a.add<Probe>();
    Node& b = w.create_node("b");
    b.set_local_position({5, 0, 0});
    b.add_collider().trigger = r.b_trigger;
    b.add<Probe>();
    auto overlaps = [&w] {
      Lines out;
      for (auto& l : w.shared<Journal>().lines)
        if (l.find("overlap") != std::string::npos) out.push_back(l);
      w.shared<Journal>().lines.clear();
      return out;
    };
    w.step();
    EXPECT_THAT(overlaps(), IsEmpty()) << r.name;
    b.set_local_position({0.9f, 0.5f, 0});
    w.step();
    Lines started = overlaps();
    w.step();
    EXPECT_THAT(overlaps(), IsEmpty()) << r.name << ": still overlapping";
    b.set_local_position({1.1f, 0, 0});
    w.step();
    Lines ended = overlaps();
    if (r.reported) {
      EXPECT_THAT(started, UnorderedElementsAre("a.overlap_start:b", "b.overlap_start:a"))
          << r.name;
      EXPECT_THAT(ended, UnorderedElementsAre("a.overlap_end:b", "b.overlap_end:a")) << r.name;
    } else {
      EXPECT_THAT(started, IsEmpty()) << r.name;
      EXPECT_THAT(ended, IsEmpty()) << r.name;
    }
  }
}

TEST_F(OverlapTest, BoxesThatBeginOverlappingStartOnTheFirstFrame) {
  box("a", {0, 0}, true);
  box("b", {0.5f, 0}, false);
  box("far", {9, 0}, false);
  world.step();
  EXPECT_THAT(take("overlap"), UnorderedElementsAre("a.overlap_start:b", "b.overlap_start:a"));
}

// However an overlap stops, the side still running hears of its end, and hears it once.
TEST_F(OverlapTest, EndsWhenAColliderIsDisabledDeactivatedOrDestroyed) {
  struct Row {
    const char* name;
    std::function<void(World&, Node& holder, Node& a, Node& b)> stop;
    Lines ends;
  };
  const std::vector<Row> rows = {
      {"moved apart",
       [](World&, Node&, Node& a, Node&) {
         a.set_position({7, 0});
       },
       {"a.overlap_end:b", "b.overlap_end:a"}},
      {"trigger disabled",
       [](World&, Node&, Node& a, Node&) { a.collider()->set_enabled(false); },
       {"a.overlap_end:b", "b.overlap_end:a"}},
      {"solid disabled",
       [](World&, Node&, Node&, Node& b) { b.collider()->set_enabled(false); },
       {"a.overlap_end:b", "b.overlap_end:a"}},
      {"trigger's node off",
       [](World&, Node&, Node& a, Node&) { a.set_active(false); },
       {"b.overlap_end:a"}},
      {"trigger's parent off",
       [](World&, Node& holder, Node&, Node&) { holder.set_active(false); },
       {"b.overlap_end:a"}},
      {"solid's node off",
       [](World&, Node&, Node&, Node& b) { b.set_active(false); },
       {"a.overlap_end:b"}},
      {"trigger destroyed",
       [](World& w, Node&, Node& a, Node&) { w.destroy(a); },
       {"b.overlap_end:a"}},
      {"trigger's parent destroyed",
       [](World& w, Node& holder, Node&, Node&) { w.destroy(holder); },
       {"b.overlap_end:a"}},
      {"solid destroyed",
       [](World& w, Node&, Node&, Node& b) { w.destroy(b); },
       {"a.overlap_end:b"}},
      {"both destroyed",
       [](World& w, Node&, Node& a, Node& b) {
         w.destroy(a);
         w.destroy(b);
       },
       {}},
  };
  for (const Row& r : rows) {
    MemoryLog fresh_log;
    World w(fresh_log, registry);
    Node& holder = w.create_node("holder");
    Node& a = w.create_node("a", &holder);
    a.add_collider().trigger = true;
    a.add<Probe>();
    Node& b = w.create_node("b");
    b.set_local_position({0.5f, 0, 0});
    b.add_collider();
    b.add<Probe>();
    w.step();
    auto& lines = w.shared<Journal>().lines;
    lines.clear();
    r.stop(w, holder, a, b);
    w.step();
    w.step();
    Lines ends;
    for (auto& l : lines)
      if (l.find("overlap") != std::string::npos) ends.push_back(l);
    EXPECT_THAT(ends, ::testing::UnorderedElementsAreArray(r.ends)) << r.name;
  }
}

TEST_F(OverlapTest, OverlapStartsAgainWhenAColliderComesBack) {
  Node& a = box("a", {0, 0}, true);
  box("b", {0.5f, 0}, false);
  world.step();
  take();
  a.collider()->set_enabled(false);
  world.step();
  a.collider()->set_enabled(true);
  world.step();
  a.set_active(false);
  world.step();
  a.set_active(true);
  world.step();
  EXPECT_THAT(
      take("overlap"),
      ElementsAre("a.overlap_end:b", "b.overlap_end:a", "a.overlap_start:b", "b.overlap_start:a",
                  "b.overlap_end:a", "a.overlap_start:b", "b.overlap_start:a"));
}

}  // namespace
}  // namespace lodge::test
