// One whole save of the game to disk, as after every step of progress: encode the record,
// write a temporary file, flush it, rename it over the old one.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/world.hpp"
#include "game/game_behaviours.hpp"
#include "game/global.hpp"
#include "platform/headless/folder_storage.hpp"
#include "platform/headless/memory_log.hpp"

namespace {

void BM_SaveGameToDisk(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "lodge-save-bench";
  std::filesystem::remove_all(dir);
  lodge::MemoryLog log;
  lodge::FolderStorage storage(dir);
  lodge::BehaviourRegistry registry;
  lodge::register_game_behaviours(registry);
  lodge::World world(log, registry);
  lodge::Services services;
  services.storage = &storage;
  world.set_services(services);
  lodge::Global& g = world.root().add<lodge::Global>();
  // A busy run: flags everywhere and a long inventory.
  for (int i = 0; i < 105; i += 3) g.hit_arr[i] = g.obj_arr[i] = g.seen_arr[i] = true;
  for (int i = 1; i < 30; ++i) g.inv_arr.push_back(i);
  for (auto _ : state) g.SaveGame();
  state.SetLabel(std::to_string(storage.read(g.save_file_name())->size()) + " bytes a save");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveGameToDisk)->Unit(benchmark::kMicrosecond);

}  // namespace
