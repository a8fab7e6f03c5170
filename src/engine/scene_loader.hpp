#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lodge {

class World;
class AssetCatalog;

// One thing wrong with a scene file, located as precisely as the file allows.
struct SceneProblem {
  std::string file;
  std::string node_path;  // "" for the scene itself, "(root)" for the root node
  std::string setting;    // "" when the problem is the node or file as a whole
  std::string message;
  std::string text() const;
};

struct SceneLoadResult {
  // The first problems, each in full; past `SceneLimits::max_problems` the last entry says how
  // many more there were, and `unlisted` counts them.
  std::vector<SceneProblem> problems;
  std::size_t unlisted = 0;
  // The scene's "check": "play" (the default) asks `lodge check` for the rules of play as
  // well; "load" only for what loading proves, for a test scene whose broken references are
  // its point.
  bool check_play = true;
  bool ok() const { return problems.empty(); }
  std::size_t count() const { return problems.size() + unlisted - (unlisted ? 1 : 0); }
};

// The most a scene file may make, however it is written: each bound is checked before the
// thing is made, and the totals hold across every repeat and numbered entry, so a small file
// cannot expand to gigabytes or hours of loading. The defaults are far above any real game
// (docs/scene-format.md, "Limits").
struct SceneLimits {
  // A picture wider or higher than this, or of more pixels, is refused from its header
  // before any decoder sees it.
  int max_picture_side = 8192;
  std::int64_t max_picture_pixels = std::int64_t{8192} * 8192;
  std::size_t max_nodes = 250'000;
  // Pictures, sounds, fonts, cursors and clips together.
  std::size_t max_assets = 100'000;
  // Text that repeats and numbered entries write out, all of it together.
  std::size_t max_expanded_bytes = std::size_t{64} << 20;
  std::size_t max_problems = 100;
};

// `text` as it goes into a message: at most `max` bytes, cut in its middle at whole
// characters, so a name of megabytes still makes a line one can read.
std::string cut_for_message(std::string_view text, std::size_t max = 200);

// Reads `scene.json` from a scene folder (or the named file) into the world: assets, camera
// and the node tree. Every problem is listed; the tree is put in place, and its behaviours
// wake, only when there is none. `catalog` tells which asset files there are and how large
// their pictures are; without one the scene's folder is read, its pictures' sizes taken from
// the record beside the scene (`FolderCatalog::kSizeRecord`) where it still fits the files.
SceneLoadResult load_scene(World& world, const std::filesystem::path& scene,
                           const AssetCatalog* catalog = nullptr, const SceneLimits& limits = {});

// The same from text already in memory; `file` names it in messages and `dir` is where its
// asset files are looked for.
SceneLoadResult load_scene_text(World& world, const std::string& text, const std::string& file,
                                const std::filesystem::path& dir,
                                const AssetCatalog* catalog = nullptr,
                                const SceneLimits& limits = {});

}  // namespace lodge
