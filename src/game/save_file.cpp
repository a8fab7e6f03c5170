// The save file: one MS-NRBF stream of the saved record in the private data folder.
#include "engine/world.hpp"
#include "game/global.hpp"
#include "platform/storage.hpp"

namespace lodge {

void Global::SaveGame() {
  Storage* storage = world().services().storage;
  if (!storage) {
    world().log().error("SaveGame: no storage on this host; progress is not kept");
    return;
  }
  // The storage replaces the file whole or not at all, so a failed save keeps the last one.
  if (!storage->write(save_file_name(), encode_save(progress()))) {
    world().log().error("SaveGame: could not write " + save_file_name() + " in " +
                        storage->describe() + "; the previous save is kept");
    return;
  }
  // The browser's file store keeps the save only once the page has flushed it.
  if (build() == BuildKind::web) call_page_function(world(), "SyncFiles");
}

bool Global::load_save() {
  Storage* storage = world().services().storage;
  if (!storage) return false;
  const std::string name = save_file_name();
  auto bytes = storage->read(name);
  std::string reason;
  if (!bytes) {
    reason = "it cannot be read";
  } else {
    auto decoded = decode_save(*bytes);
    if (decoded) {
      progress() = std::move(decoded.value());
      return true;
    }
    reason = decoded.error().message;
  }
  // Keep the player's file for support or recovery, and start as if there were none.
  // A free name, so an earlier file moved aside is never replaced.
  std::string aside = name + ".bad";
  for (int k = 2; storage->exists(aside) && k < 1000; ++k)
    aside = name + ".bad" + std::to_string(k);
  bool moved = storage->rename(name, aside);
  world().log().error("LoadGame: " + name + " is not a save file (" + reason + "); " +
                      (moved ? "moved aside to " + aside : std::string("could not move it aside")));
  return false;
}

void Global::LoadGame() {
  Storage* storage = world().services().storage;
  if (!storage || !storage->exists(save_file_name())) {
    world().log().info("There is no save data!");
    return;
  }
  load_save();
}

void Global::ResetData() {
  Storage* storage = world().services().storage;
  if (!storage || !storage->exists(save_file_name())) return;
  if (!storage->remove(save_file_name()))
    world().log().error("ResetData: could not delete " + save_file_name() + " in " +
                        storage->describe() + "; the next save replaces it");
  progress() = SaveData{};
  world().log().info("Data reset complete!");
}

}  // namespace lodge
