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
    const bool kept = storage->exists(save_file_name());
    world().log().error("SaveGame: could not write " + save_file_name() + " in " +
                        storage->describe() +
                        (kept ? "; the previous save is kept" : "; there is no earlier save"));
    save_notice_.show(*this, kept ? "Your progress could not be saved.\nPlay on: the last save "
                                    "is kept, and the game tries again."
                                  : "Your progress could not be saved.\nPlay on: the game "
                                    "tries again at your next step.");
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
  const std::string aside = aside_name();
  bool moved = storage->rename(name, aside);
  world().log().error("LoadGame: " + name + " is not a save file (" + reason + "); " +
                      (moved ? "moved aside to " + aside : std::string("could not move it aside")));
  return false;
}

// A free name, so an earlier file moved aside is never replaced.
std::string Global::aside_name() const {
  Storage* storage = world().services().storage;
  std::string aside = save_file_name() + ".bad";
  for (int k = 2;
       storage && (storage->exists(aside) || !storage->obstacle(aside).empty()) && k < 1000; ++k)
    aside = save_file_name() + ".bad" + std::to_string(k);
  return aside;
}

void Global::clear_save_path() {
  Storage* storage = world().services().storage;
  if (!storage) return;
  const std::string name = save_file_name();
  const std::string what = storage->obstacle(name);
  if (what.empty()) return;
  const std::string aside = aside_name();
  if (storage->rename(name, aside)) {
    world().log().error("LoadGame: " + name + " in " + storage->describe() + " is " + what +
                        ", not a save file; moved aside to " + aside);
  } else {
    world().log().error("LoadGame: " + name + " in " + storage->describe() + " is " + what +
                        ", not a save file, and cannot be moved aside; progress is not kept");
  }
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
