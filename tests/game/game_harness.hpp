#pragma once

// Plays a game scene on the headless backends, like a player: taps nodes, lets time pass,
// and reads the log, the flags, the save file and what is shown.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/behaviours.hpp"
#include "backends/common/folder_storage.hpp"
#include "backends/common/memory_log.hpp"
#include "backends/common/standin_kit.hpp"
#include "backends/headless/recording_audio.hpp"
#include "backends/headless/recording_opener.hpp"
#include "backends/headless/standin_page.hpp"
#include "engine/scene_loader.hpp"
#include "engine/world.hpp"
#include "game/global.hpp"
#include "session/session.hpp"

namespace lodge::testing {

// A data folder that lives as long as the test and survives restarts of the run.
struct DataFolder {
  std::filesystem::path path;
  DataFolder() {
    // mkdtemp: a folder no other test, run or session holds at the same time.
    std::string pattern = (std::filesystem::temp_directory_path() / "lodge-game-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
    EXPECT_FALSE(path.empty()) << "cannot make a temporary data folder";
  }
  ~DataFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
};

// Storage in a folder that also counts the saves written through it, and can refuse them as a
// full disk does.
class CountingStorage : public Storage {
 public:
  explicit CountingStorage(const std::filesystem::path& folder) : inner_(folder) {}
  bool exists(std::string_view n) const override { return inner_.exists(n); }
  std::optional<std::vector<std::uint8_t>> read(std::string_view n) const override {
    return inner_.read(n);
  }
  bool write(std::string_view n, const std::vector<std::uint8_t>& b) override {
    ++writes;
    return !full && inner_.write(n, b);
  }
  bool remove(std::string_view n) override { return inner_.remove(n); }
  bool rename(std::string_view a, std::string_view b) override { return inner_.rename(a, b); }
  std::string describe() const override { return inner_.describe(); }
  std::string obstacle(std::string_view n) const override { return inner_.obstacle(n); }
  int writes = 0;
  bool full = false;

 private:
  FolderStorage inner_;
};

// One run of a scene; make a second GameRun on the same folder to restart the game.
class GameRun {
 public:
  explicit GameRun(const std::filesystem::path& data, const std::string& scene = "rooms",
                   std::uint32_t seed = 1, BuildKind build = BuildKind::other,
                   Screenshots* screenshots = nullptr)
      : storage(data) {
    register_behaviours(registry);
    Services services;
    services.storage = &storage;
    services.audio = &audio;
    services.opener = &opener;
    services.screenshots = screenshots;
    if (build == BuildKind::phone) services.kit = &kit;
    if (build == BuildKind::web) services.page = &page, services.portal = &page;
    services.build = build;
    session = std::make_unique<Session>(registry, log, services, seed);
    auto r = session->load(std::filesystem::path(LODGE_SCENES_DIR) / scene);
    world = &session->world();
    for (auto& p : r.problems) ADD_FAILURE() << p.text();
    step();  // the first frame runs every start step
  }

  Global& global() { return *world->root().get<Global>(); }
  // One frame, after what the phone kit brought back since the last one.
  void step() { session->step(); }
  Node* node(std::string_view path) { return world->root().find(path); }
  bool active(std::string_view path) {
    Node* n = node(path);
    return n && n->active_in_hierarchy();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  void wait(float seconds) { frames(static_cast<int>(seconds * 60.0f + 0.999f)); }

  Vec2 screen_of(std::string_view path) {
    Node* n = node(path);
    EXPECT_NE(n, nullptr) << path;
    if (!n) return {};
    Vec3 p = n->position();
    if (BoxCollider* c = n->collider()) {
      Rect r = c->world_rect();
      p = {(r.min_x + r.max_x) / 2, (r.min_y + r.max_y) / 2, 0};
    }
    return world->camera().world_to_screen(p);
  }
  void press(std::string_view path) {
    world->pointer_down(screen_of(path));
    step();
  }
  void release(std::string_view path) {
    world->pointer_up(screen_of(path));
    step();
  }
  void tap(std::string_view path) {
    press(path);
    release(path);
  }

  // Where a press on the node lands, in world units: its collider's centre, else its position.
  Vec3 world_of(const Node& n) {
    if (BoxCollider* c = n.collider()) {
      Rect r = c->world_rect();
      return {(r.min_x + r.max_x) / 2, (r.min_y + r.max_y) / 2, 0};
    }
    return n.position();
  }
  // Press at `from`, move to `to` in `steps` frames, release there; as the script's drag.
  void drag(Vec3 from, Vec3 to, int steps = 10) {
    Camera& cam = world->camera();
    world->pointer_down(cam.world_to_screen(from));
    step();
    for (int i = 1; i <= steps; ++i) {
      world->pointer_move(
          cam.world_to_screen(lerp(from, to, static_cast<float>(i) / static_cast<float>(steps))));
      step();
    }
    world->pointer_up(cam.world_to_screen(to));
    step();
  }
  void drag(const Node& from, const Node& to, int steps = 10) {
    drag(world_of(from), world_of(to), steps);
  }

  // The objects the strip shows, oldest first (boxes on their way out left aside).
  std::vector<int> shown() {
    std::vector<int> out;
    Node* strip = node("inventory/Boxes");
    for (std::size_t i = 0; strip && i < strip->child_count(); ++i) {
      Node* box = strip->child(i);
      if (box->marked_for_destroy()) continue;
      for (std::size_t k = 0; k < box->child_count(); ++k)
        if (box->child(k)->active_self()) out.push_back(std::stoi(box->child(k)->name()));
    }
    return out;
  }

  bool logged(std::string_view line) const { return log.contains(line); }
  std::size_t count(std::string_view line) const { return log.count(line); }

  MemoryLog log;
  CountingStorage storage;
  RecordingAudio audio;
  RecordingOpener opener;
  StandInKit kit;
  StandInPage page;
  BehaviourRegistry registry;
  std::unique_ptr<Session> session;
  World* world = nullptr;  // the session's
};

}  // namespace lodge::testing
