// Frame cost of the scene engine and the cost of the collider pick.
//
// The frame should cost what is alive in it (active behaviours, active colliders), not what
// the scene holds in waiting (inactive rooms and views).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "backends/common/memory_log.hpp"
#include "engine/world.hpp"

namespace {

using namespace lodge;

class Ticker : public Behaviour {
 public:
  static constexpr const char* type_name = "Ticker";
  int ticks = 0;
  void update() override { ++ticks; }
};

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string at -O3.
std::string numbered(const char* prefix, int i) {
  std::string s(prefix);
  s += std::to_string(i);
  return s;
}

struct Scene {
  MemoryLog log;
  BehaviourRegistry registry;
  std::unique_ptr<World> world;

  Scene() {
    registry.add<Ticker>();
    world = std::make_unique<World>(log, registry);
  }
  Node& root() { return world->root(); }
};

// `behaviours` active tickers on plain nodes, `plain` more active nodes with nothing on them,
// `inactive` nodes in switched-off rooms of 1,000 (every tenth carrying a ticker), and
// `colliders` active 1 x 1 colliders in a grid (every hundredth a trigger).
void build(Scene& s, int behaviours, int plain, int inactive, int colliders) {
  World& w = *s.world;
  Node& live = w.create_node("live");
  for (int i = 0; i < behaviours; ++i) w.create_node(numbered("b", i), &live).add<Ticker>();
  for (int i = 0; i < plain; ++i) w.create_node(numbered("p", i), &live);
  Node* room = nullptr;
  for (int i = 0; i < inactive; ++i) {
    if (i % 1000 == 0) {
      room = &w.create_node(numbered("room", i / 1000));
      room->set_active(false);
    }
    Node& n = w.create_node(numbered("n", i), room);
    if (i % 10 == 0) n.add<Ticker>();
    if (i % 10 == 1) n.add_collider();
  }
  Node& hotspots = w.create_node("hotspots");
  for (int i = 0; i < colliders; ++i) {
    Node& n = w.create_node(numbered("c", i), &hotspots);
    n.set_local_position(
        {static_cast<float>(i % 100) * 1.25f, static_cast<float>(i / 100) * 1.25f});
    BoxCollider& c = n.add_collider();
    c.trigger = i % 100 == 7;
  }
  // The pointer rests over the scene, so every frame runs the hover pick.
  w.pointer_move(w.camera().world_to_screen({3.1f, 2.2f, 0}));
  w.step();
}

void report(benchmark::State& state, Scene& s) {
  state.counters["live_behaviours"] = static_cast<double>(s.world->live_behaviour_count());
  state.counters["live_colliders"] = static_cast<double>(s.world->live_collider_count());
}

// 10,000 nodes: 100 tickers, 900 plain active nodes, 9,000 inactive, 50 active colliders.
void BM_FrameStep10kNodes(benchmark::State& state) {
  Scene s;
  build(s, 100, 900 - 50, 9000, 50);
  for (auto _ : state) s.world->step();
  report(state, s);
}
BENCHMARK(BM_FrameStep10kNodes)->Unit(benchmark::kMicrosecond);

// The same 100 tickers beside a growing number of inactive nodes: the cost should stay flat.
void BM_FrameStepInactiveNodes(benchmark::State& state) {
  Scene s;
  build(s, 100, 0, static_cast<int>(state.range(0)), 0);
  for (auto _ : state) s.world->step();
  report(state, s);
}
BENCHMARK(BM_FrameStepInactiveNodes)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// More active behaviours cost more, in proportion.
void BM_FrameStepActiveBehaviours(benchmark::State& state) {
  Scene s;
  build(s, static_cast<int>(state.range(0)), 0, 0, 0);
  for (auto _ : state) s.world->step();
  report(state, s);
}
BENCHMARK(BM_FrameStepActiveBehaviours)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// More active colliders cost more: the hover pick and the trigger overlaps see them all.
void BM_FrameStepActiveColliders(benchmark::State& state) {
  Scene s;
  build(s, 100, 0, 0, static_cast<int>(state.range(0)));
  for (auto _ : state) s.world->step();
  report(state, s);
}
BENCHMARK(BM_FrameStepActiveColliders)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// The same when every collider's node moves each frame, so no box can be reused.
void BM_FrameStepMovingColliders(benchmark::State& state) {
  Scene s;
  build(s, 0, 0, 0, static_cast<int>(state.range(0)));
  Node& hotspots = *s.world->find("hotspots");
  float x = 0;
  for (auto _ : state) {
    x = x > 1 ? 0 : x + 0.01f;
    hotspots.set_local_position({x, 0, 0});
    s.world->step();
  }
  report(state, s);
}
BENCHMARK(BM_FrameStepMovingColliders)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One pick among 10,000 active colliders, at points spread over the grid.
void BM_ColliderAt10k(benchmark::State& state) {
  Scene s;
  build(s, 0, 0, 0, 10000);
  World& w = *s.world;
  int i = 0;
  for (auto _ : state) {
    Vec2 p{static_cast<float>(i % 97) * 1.3f, static_cast<float>(i % 89) * 1.4f};
    benchmark::DoNotOptimize(w.collider_at(p));
    ++i;
  }
  report(state, s);
}
BENCHMARK(BM_ColliderAt10k)->Unit(benchmark::kMicrosecond);

// A pick where a stack of colliders overlaps the point, so the tie rules do work.
void BM_ColliderAtStacked(benchmark::State& state) {
  Scene s;
  World& w = *s.world;
  Node& stack = w.create_node("stack");
  for (int i = 0; i < state.range(0); ++i) {
    Node& n = w.create_node(numbered("s", i), &stack);
    n.add_collider().size = {4, 4};
  }
  w.step();
  for (auto _ : state) benchmark::DoNotOptimize(w.collider_at({0.5f, 0.5f}));
  report(state, s);
}
BENCHMARK(BM_ColliderAtStacked)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
