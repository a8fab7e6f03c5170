#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>

#include "engine/registry.hpp"
#include "platform/services.hpp"

namespace lodge {

struct PlayOptions {
  std::filesystem::path scene;     // empty: the bundled game, or the demo until it exists
  std::filesystem::path data_dir;  // empty: the player's own data folder for the game
  BuildKind build = BuildKind::other;
  std::uint64_t frames = 0;  // quit after this many frames (0: when the window closes)
};

// The scene `lodge play` opens without --scene, looked for from `base`.
std::filesystem::path default_play_scene(const std::filesystem::path& base);

// `lodge play`: the scene in a window, with sound, until the player closes it.
int play_scene(const PlayOptions& options, const BehaviourRegistry& registry, std::ostream& out,
               std::ostream& err);

}  // namespace lodge
