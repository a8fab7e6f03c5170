// The scene checks of the puzzles: each proves, when a scene loads, that its puzzle can be won
// from its start. The scenes tests/scenes/puzzles and puzzles2 place one puzzle of every kind
// that moves pieces; loading a game pays for all of them together, so together they must stay
// far below a frame's worth of a loading screen.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/behaviours.hpp"
#include "backends/common/memory_log.hpp"
#include "engine/registry.hpp"
#include "engine/scene_loader.hpp"
#include "engine/world.hpp"

namespace {

struct LoadedScene {
  lodge::MemoryLog log;
  lodge::BehaviourRegistry registry;
  std::unique_ptr<lodge::World> world;
  std::vector<const lodge::Behaviour*> puzzles;

  std::unique_ptr<lodge::World> second;

  LoadedScene() {
    lodge::register_behaviours(registry);
    world = load("tests/scenes/puzzles");
    second = load("tests/scenes/puzzles2");
  }
  std::unique_ptr<lodge::World> load(const char* scene) {
    auto w = std::make_unique<lodge::World>(log, registry);
    auto r = lodge::load_scene(*w, std::filesystem::path(LODGE_SOURCE_DIR) / scene);
    ok = ok && r.ok();
    w->root().visit([&](lodge::Node& n) {
      if (n.name() != "puzzle") return;
      for (auto& b : n.behaviours()) puzzles.push_back(b.get());
    });
    return w;
  }
  bool ok = true;
};

void BM_CheckEveryPuzzle(benchmark::State& state) {
  LoadedScene scene;
  if (!scene.ok || scene.puzzles.empty()) state.SkipWithError("the puzzle scene does not load");
  for (auto _ : state)
    for (const lodge::Behaviour* b : scene.puzzles) benchmark::DoNotOptimize(b->check());
  state.SetLabel(std::to_string(scene.puzzles.size()) + " puzzles");
}
BENCHMARK(BM_CheckEveryPuzzle)->Unit(benchmark::kMillisecond);

void BM_CheckOnePuzzle(benchmark::State& state) {
  LoadedScene scene;
  const auto i = static_cast<std::size_t>(state.range(0));
  if (!scene.ok || i >= scene.puzzles.size()) {
    state.SkipWithError("no such puzzle in the scene");
    return;
  }
  const lodge::Behaviour* b = scene.puzzles[i];
  for (auto _ : state) benchmark::DoNotOptimize(b->check());
  state.SetLabel(b->type().name);
}
BENCHMARK(BM_CheckOnePuzzle)->DenseRange(0, 12)->Unit(benchmark::kMillisecond);

// The bundled game's whole scene: every behaviour's check, the puzzles' proofs among them, as
// `lodge check` and every start of the game run them.
void BM_CheckTheBundledGame(benchmark::State& state) {
  lodge::MemoryLog log;
  lodge::BehaviourRegistry registry;
  lodge::register_behaviours(registry);
  lodge::World world(log, registry);
  auto r =
      lodge::load_scene(world, std::filesystem::path(LODGE_SOURCE_DIR) / "content/hollow_lodge");
  if (!r.ok()) {
    state.SkipWithError("the bundled game does not load");
    return;
  }
  std::vector<const lodge::Behaviour*> all;
  world.root().visit([&](lodge::Node& n) {
    for (auto& b : n.behaviours()) all.push_back(b.get());
  });
  for (auto _ : state)
    for (const lodge::Behaviour* b : all) benchmark::DoNotOptimize(b->check());
  state.SetLabel(std::to_string(all.size()) + " behaviours");
}
BENCHMARK(BM_CheckTheBundledGame)->Unit(benchmark::kMillisecond);

}  // namespace
