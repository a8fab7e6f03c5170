#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/registry.hpp"
#include "engine/scene_loader.hpp"
#include "engine/world.hpp"
#include "platform/services.hpp"

namespace lodge {

class AssetCatalog;

// One world on the services of one backend. Every program builds, loads, restarts and turns
// the game through it, so the headless runs, the tests, the window and the web page work the
// same: between frames what the phone kit and the downloads brought back, then the world's
// step. The backend owns the services and keeps them alive longer than the session.
class Session {
 public:
  Session(const BehaviourRegistry& registry, Log& log, const Services& services,
          std::uint32_t seed);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  World& world() { return *world_; }
  const World& world() const { return *world_; }
  const Services& services() const { return services_; }

  // A fresh world with the scene of a folder (or file). `catalog` says which asset files
  // exist and how large their pictures are; without one the scene's folder is read.
  SceneLoadResult load(const std::filesystem::path& scene, const AssetCatalog* catalog = nullptr);
  // Ends this run and starts the game again with the same scene and services, as a player
  // quitting and coming back would: a fresh world, whatever the last run saved. The backend's
  // `between_runs` runs when the old world is gone and before the new one is made (backends
  // forget what the old run had on screen).
  SceneLoadResult restart();
  void set_between_runs(std::function<void()> between) { between_runs_ = std::move(between); }

  // One frame of `dt` seconds. Once the game has asked to quit, no frame runs any more. When
  // the game asked in this frame to start over (the completion screen's way back to the
  // title), the next run is in place when it returns.
  void step(float dt = World::kFrameSeconds);
  // What came from outside since the last frame; `step` does this first.
  void deliver();
  bool quit_requested() const;

 private:
  void make_world();

  const BehaviourRegistry* registry_;
  Log* log_;
  Services services_;
  std::uint32_t seed_;
  std::filesystem::path scene_;
  const AssetCatalog* catalog_ = nullptr;
  bool loaded_ = false;  // a scene went into the world made with the session
  std::function<void()> between_runs_;
  std::unique_ptr<World> world_;
};

}  // namespace lodge
