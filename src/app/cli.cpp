#include "app/cli.hpp"

#include <CLI/CLI.hpp>
#include <map>
#include <ostream>

#include "app/behaviours.hpp"
#include "app/headless_session.hpp"
#include "app/script_commands.hpp"
#include "app/script_runner.hpp"
#include "engine/scene_loader.hpp"

namespace lodge {

namespace fs = std::filesystem;

int run_scene_script(const RunOptions& options, const BehaviourRegistry& registry,
                     const ScriptCommands& commands, std::ostream& out, std::ostream& err) {
  // The whole script first: a typo late in it must not cost a run up to that line.
  Script script = load_script(options.script, commands);
  if (!script.ok()) {
    for (auto& e : script.errors) err << e << '\n';
    err << script.file << ": " << script.errors.size()
        << (script.errors.size() == 1 ? " error" : " errors") << "; nothing was run\n";
    return kExitUnusable;
  }

  std::optional<TempFolder> temp;
  fs::path data_dir = options.data_dir;
  if (data_dir.empty()) {
    temp.emplace("lodge-run");
    if (temp->path().empty()) {
      err << "lodge run: cannot make a temporary data folder\n";
      return kExitUnusable;
    }
    data_dir = temp->path();
  }

  HeadlessSession::Options so;
  so.data_dir = data_dir;
  so.seed = options.seed;
  so.echo = options.verbose ? &err : nullptr;
  // Destroyed before `temp`, so nothing writes into the folder after it is removed.
  HeadlessSession session(registry, so);

  SceneLoadResult loaded = load_scene(session.world(), options.scene);
  if (!loaded.ok()) {
    for (auto& p : loaded.problems) err << p.text() << '\n';
    return kExitUnusable;
  }

  ScriptOutcome outcome = ScriptRunner(session, err).run(script);
  (outcome.passed() ? out : err) << summary(script, outcome) << '\n';
  return outcome.passed() ? kExitPassed : kExitFailed;
}

int check_scene(const fs::path& scene, const BehaviourRegistry& registry, std::ostream& out,
                std::ostream& err) {
  TempFolder temp("lodge-check");
  HeadlessSession::Options so;
  so.data_dir = temp.path();
  // Lines the behaviours log while waking are not the scene's problems; they are dropped.
  HeadlessSession session(registry, so);
  SceneLoadResult loaded = load_scene(session.world(), scene);
  if (!loaded.ok()) {
    for (auto& p : loaded.problems) out << p.text() << '\n';
    err << loaded.problems.size() << (loaded.problems.size() == 1 ? " problem" : " problems")
        << '\n';
    return kExitFailed;
  }

  std::size_t nodes = 0, behaviours = 0;
  std::map<std::string, std::size_t> by_type;
  session.world().root().visit([&](Node& n) {
    ++nodes;
    for (auto& b : n.behaviours()) ++behaviours, ++by_type[b->type().name];
  });
  std::error_code ec;
  fs::path file = fs::is_directory(scene, ec) ? scene / "scene.json" : scene;
  out << "OK " << file.string() << ": " << nodes << (nodes == 1 ? " node, " : " nodes, ")
      << behaviours << (behaviours == 1 ? " behaviour" : " behaviours");
  if (!by_type.empty()) {
    out << " (";
    bool first = true;
    for (auto& [name, n] : by_type) {
      out << (first ? "" : ", ") << name << " " << n;
      first = false;
    }
    out << ")";
  }
  out << '\n';
  return kExitPassed;
}

int lodge_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Hollow Lodge: runs and checks scenes"};
  app.require_subcommand(1);

  RunOptions run;
  CLI::App* run_cmd =
      app.add_subcommand("run",
                         "Play a scene headless from a script of player actions and "
                         "expectations");
  run_cmd->add_option("--scene", run.scene, "Scene folder (holding scene.json) or scene file")
      ->required();
  run_cmd->add_option("--script", run.script, "Script file (see docs/script-format.md)")
      ->required();
  run_cmd->add_option("--data-dir", run.data_dir,
                      "Folder for saved data (default: a temporary folder, removed afterwards)");
  run_cmd->add_option("--seed", run.seed, "Seed of the world's random source");
  run_cmd->add_flag("--verbose", run.verbose, "Echo log lines to stderr as they come");

  fs::path check_dir;
  CLI::App* check_cmd = app.add_subcommand("check", "Load a scene and list every problem in it");
  check_cmd->add_option("--scene", check_dir, "Scene folder (holding scene.json) or scene file")
      ->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e, out, err);
    return code == 0 ? kExitPassed : kExitUnusable;
  }

  BehaviourRegistry registry;
  register_behaviours(registry);
  if (*check_cmd) return check_scene(check_dir, registry, out, err);
  ScriptCommands commands;
  register_script_commands(commands);
  return run_scene_script(run, registry, commands, out, err);
}

}  // namespace lodge
