#include "app/play.hpp"

#include <ostream>

#include "app/cli.hpp"
#include "backends/desktop/desktop_session.hpp"

namespace lodge {

namespace fs = std::filesystem;

int play_scene(const PlayOptions& options, const BehaviourRegistry& registry, std::ostream& out,
               std::ostream& err) {
  fs::path scene = options.scene;
  if (scene.empty()) {
    // The game of the folder the player is in (a checkout), else the one installed with us.
    std::error_code ec;
    scene = default_play_scene({});
    if (!fs::exists(scene / "scene.json", ec))
      if (fs::path base = installed_content_base(); !base.empty()) scene = default_play_scene(base);
  }
  if (auto why = no_display_reason()) {
    err << "lodge play: " << *why << ".\n"
        << "To play without a window, run a script headless:\n"
        << "  lodge run --scene " << scene.string() << " --script FILE\n"
        << "(docs/script-format.md), or give a display: xvfb-run lodge play ...\n";
    return kExitUnusable;
  }

  std::error_code ec;
  fs::path file = fs::is_directory(scene, ec) ? scene / "scene.json" : scene;
  fs::path data_dir = options.data_dir;
  if (data_dir.empty()) {
    // One folder per game, named after its scene folder.
    std::string game = fs::absolute(file, ec).parent_path().filename().string();
    data_dir = user_data_dir(game.empty() ? "game" : game);
    if (data_dir.empty()) {
      err << "lodge play: no data folder for saves; give one with --data-dir\n";
      return kExitUnusable;
    }
  }

  if (fs::exists(data_dir, ec) && !fs::is_directory(data_dir, ec)) {
    err << "lodge play: the data folder " << data_dir.string()
        << " is not a folder; no progress could be saved\n";
    return kExitUnusable;
  }
  DesktopSession::Options so;
  so.data_dir = data_dir;
  so.build = options.build;
  DesktopSession session(registry, so);
  SceneLoadResult loaded = session.load(scene);
  if (!loaded.ok()) {
    for (auto& p : loaded.problems) err << p.text() << '\n';
    return kExitUnusable;
  }
  out << "lodge play: " << file.string() << ", saves in " << data_dir.string() << '\n';
  out.flush();
  session.run(options.frames);
  return kExitPassed;
}

}  // namespace lodge
