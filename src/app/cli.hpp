#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>

#include "app/play.hpp"
#include "app/script.hpp"
#include "engine/registry.hpp"
#include "platform/services.hpp"

namespace lodge {

// Exit statuses of the `lodge` commands.
constexpr int kExitPassed = 0;    // every expectation held; the scene has no problem
constexpr int kExitFailed = 1;    // an expectation failed or a script error stopped the run;
                                  // `check` found problems
constexpr int kExitUnusable = 2;  // bad command line, script that does not parse, scene that
                                  // does not load: nothing was run
// `lodge run` of a script that draws, in a program that cannot: the desktop program runs it.
constexpr int kExitHandOff = -1;

struct RunOptions {
  std::filesystem::path scene;  // a scene folder, or its scene file
  std::filesystem::path script;
  std::filesystem::path data_dir;  // empty: a fresh folder in memory, gone afterwards
  std::uint32_t seed = 5489u;
  bool verbose = false;              // echo log lines to `err` as they come
  std::filesystem::path save;        // a save file put in the data folder before the game starts
  bool fresh_if_not_a_save = false;  // `save` not holding a save starts a fresh game, not an error
  BuildKind build = BuildKind::other;
  // The program ends with the run: once the summary is out, it exits at once, leaving the
  // world's memory to the system (see `lodge_main`).
  bool ends_process = false;
};

// `lodge save show FILE`: prints the state a save file holds as JSON; `lodge save write JSON
// FILE`: writes a save file from that JSON (the same form).
int save_show(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
int save_write(const std::filesystem::path& json, const std::filesystem::path& file,
               std::ostream& out, std::ostream& err);

// `lodge run`: parses the script, loads the scene on the headless backends and plays it.
// Failures go to `err` as they happen, the summary line to `out` when the run passed and to
// `err` when it did not.
int run_scene_script(const RunOptions& options, const BehaviourRegistry& registry,
                     const ScriptCommands& commands, std::ostream& out, std::ostream& err);

// `lodge check`: loads the scene and lists every problem to `out`, or prints one OK line.
// With a `proofs_file`, a clean scene's record of its puzzles' proofs is written there (the
// game reads it beside scene.json); with a `sizes_file`, the record of its pictures' sizes.
int check_scene(const std::filesystem::path& scene, const BehaviourRegistry& registry,
                std::ostream& out, std::ostream& err, const std::filesystem::path& proofs_file = {},
                const std::filesystem::path& sizes_file = {});

// What only the desktop program has: the window, and drawing for scripts. The `lodge` program
// itself loads neither SDL nor curl, so the headless commands start at once; `lodge play`, and
// `lodge run` of a script that takes screenshots, hand the whole command line to the desktop
// program, `lodge-desktop` beside it, which is the same program with these parts.
struct DesktopParts {
  std::function<int(const PlayOptions&, const BehaviourRegistry&, std::ostream&, std::ostream&)>
      play;
  std::function<void(ScriptCommands&)> add_commands;
};

// Where an installed program finds the scenes that ship with it: ../share/hollow-lodge beside
// the program's folder.
std::filesystem::path installed_content_base();

// The file name of the desktop program, looked for beside the running one.
inline constexpr const char* kDesktopProgram = "lodge-desktop";

// The whole command line, with the program's behaviours and script commands. `desktop` is null
// in the `lodge` program. With `ends_process` (the `lodge` program's own main), a `lodge run`
// that ran its script exits from here with its status once its output is flushed, rather than
// taking its world down block by block; every save is on disk by then, each written whole as
// it was made. A build that checks for leaks returns as usual, so that check still sees
// everything freed.
int lodge_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               const DesktopParts* desktop = nullptr, bool ends_process = false);

}  // namespace lodge
