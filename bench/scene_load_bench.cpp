// Loading a large scene file: 10,000 nodes in 100 rooms, each with a picture, a collider and a
// behaviour with settings on every tenth node.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "backends/common/memory_log.hpp"
#include "engine/scene_loader.hpp"
#include "engine/world.hpp"

namespace {

class Marker : public lodge::Behaviour {
 public:
  static constexpr const char* type_name = "Marker";
  int val = 0;
  std::string label;
  lodge::NodeRef target;
  std::vector<int> list;
  void describe(lodge::Fields& f) override {
    f.add("val", val).add("label", label).add("target", target).add("list", list);
  }
};

std::string big_scene(int rooms, int per_room) {
  std::string s =
      R"({"pictures": {"p": {"size": [64, 64]}}, "root": {"name": "Scene", "children": [)";
  for (int r = 0; r < rooms; ++r) {
    if (r) s += ',';
    s += R"({"name": "Bg)" + std::to_string(r) + R"(", "active": )" + (r == 0 ? "true" : "false") +
         R"(, "children": [)";
    for (int i = 0; i < per_room - 1; ++i) {
      if (i) s += ',';
      s += R"({"name": "obj)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i % 10) +
           ", " + std::to_string(i / 10) +
           R"(], "sprite": {"picture": "p", "order": 2}, "collider": true)";
      if (i % 10 == 0)
        s +=
            R"(, "behaviours": [{"type": "Marker", "val": 7, "label": "x", "target": "../obj0", "list": [1, 2, 3]}])";
      s += '}';
    }
    s += "]}";
  }
  return s + "]}}";
}

void BM_LoadScene10k(benchmark::State& state) {
  lodge::MemoryLog log;
  lodge::BehaviourRegistry registry;
  registry.add<Marker>();
  const std::string text = big_scene(100, 100);
  for (auto _ : state) {
    lodge::World world(log, registry);
    auto r =
        lodge::load_scene_text(world, text, "big.json", std::filesystem::temp_directory_path());
    if (!r.ok()) state.SkipWithError(r.problems[0].text().c_str());
    benchmark::DoNotOptimize(world.root().child_count());
  }
  state.SetLabel(std::to_string(text.size() / 1024) + " KiB of JSON");
}
BENCHMARK(BM_LoadScene10k)->Unit(benchmark::kMillisecond);

}  // namespace
