#pragma once

// Worlds on the headless services for drawing tests, and picture comparisons.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "backends/common/memory_log.hpp"
#include "backends/desktop/images.hpp"
#include "engine/builtins.hpp"
#include "engine/scene_loader.hpp"
#include "engine/world.hpp"

namespace lodge::test {

inline std::filesystem::path scene_path(const std::string& name) {
  return std::filesystem::path(LODGE_SCENES_DIR) / name;
}

// A world with a scene loaded from a folder, or from JSON text placed in `dir`.
struct SceneWorld {
  MemoryLog log;
  BehaviourRegistry registry;
  std::unique_ptr<World> world;

  SceneWorld() {
    register_builtin_behaviours(registry);
    world = std::make_unique<World>(log, registry);
  }
  explicit SceneWorld(const std::filesystem::path& scene) : SceneWorld() {
    for (auto& p : load_scene(*world, scene).problems) ADD_FAILURE() << p.text();
  }
  SceneWorld(const std::string& json, const std::filesystem::path& dir) : SceneWorld() {
    for (auto& p : load_scene_text(*world, json, "scene.json", dir).problems)
      ADD_FAILURE() << p.text();
  }
};

struct Rgba {
  int r, g, b, a;
};
inline Rgba at(const Image& img, int x, int y) {
  const std::uint8_t* p = img.pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}
inline bool near(Rgba got, Rgba want, int tolerance) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}
inline std::string show(Rgba c) {
  // Appended: g++ 12 warns falsely on "(" + std::to_string(...) when optimising.
  std::string out = "(";
  for (int v : {c.r, c.g, c.b, c.a}) {
    if (out.size() > 1) out += ", ";
    out += std::to_string(v);
  }
  return out + ")";
}

}  // namespace lodge::test
