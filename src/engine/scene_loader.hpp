#pragma once

#include <filesystem>
#include <string>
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
  std::vector<SceneProblem> problems;
  // The scene's "check": "play" (the default) asks `lodge check` for the rules of play as
  // well; "load" only for what loading proves, for a test scene whose broken references are
  // its point.
  bool check_play = true;
  bool ok() const { return problems.empty(); }
};

// Reads `scene.json` from a scene folder (or the named file) into the world: assets, camera
// and the node tree. Every problem is listed; the tree is put in place, and its behaviours
// wake, only when there is none. `catalog` tells which asset files there are and how large
// their pictures are; without one the scene's folder is read.
SceneLoadResult load_scene(World& world, const std::filesystem::path& scene,
                           const AssetCatalog* catalog = nullptr);

// The same from text already in memory; `file` names it in messages and `dir` is where its
// asset files are looked for.
SceneLoadResult load_scene_text(World& world, const std::string& text, const std::string& file,
                                const std::filesystem::path& dir,
                                const AssetCatalog* catalog = nullptr);

}  // namespace lodge
