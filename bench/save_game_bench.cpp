// One whole save of the game to disk, as after every step of progress: encode the record,
// write a temporary file, flush it, rename it over the old one; and the same handed to the
// desktop's writer thread, where the frame pays only for the encoding.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/behaviours.hpp"
#include "backends/common/folder_storage.hpp"
#include "backends/common/memory_log.hpp"
#include "backends/desktop/async_storage.hpp"
#include "engine/world.hpp"
#include "game/global.hpp"

namespace {

// `async`: as the desktop game saves, through the writer thread; the time is what the frame
// thread pays.
void save_game(benchmark::State& state, bool async) {
  const auto dir = std::filesystem::temp_directory_path() / "lodge-save-bench";
  std::filesystem::remove_all(dir);
  lodge::MemoryLog log;
  lodge::FolderStorage disk(dir);
  lodge::AsyncStorage writer(disk, &log);
  lodge::Storage& storage = async ? static_cast<lodge::Storage&>(writer) : disk;
  lodge::BehaviourRegistry registry;
  lodge::register_behaviours(registry);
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
  writer.flush();
  std::filesystem::remove_all(dir);
}

void BM_SaveGameToDisk(benchmark::State& state) {
  save_game(state, false);
}
BENCHMARK(BM_SaveGameToDisk)->Unit(benchmark::kMicrosecond);

void BM_SaveGameThroughTheWriterThread(benchmark::State& state) {
  save_game(state, true);
}
BENCHMARK(BM_SaveGameThroughTheWriterThread)->Unit(benchmark::kMicrosecond);

}  // namespace
