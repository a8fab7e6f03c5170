#pragma once

#include "platform/services.hpp"

#include <cstdint>
#include <filesystem>
#include <iosfwd>

#include "app/script.hpp"
#include "engine/registry.hpp"

namespace lodge {

// Exit statuses of the `lodge` commands.
constexpr int kExitPassed = 0;    // every expectation held; the scene has no problem
constexpr int kExitFailed = 1;    // an expectation failed or a script error stopped the run;
                                  // `check` found problems
constexpr int kExitUnusable = 2;  // bad command line, script that does not parse, scene that
                                  // does not load: nothing was run

struct RunOptions {
  std::filesystem::path scene;  // a scene folder, or its scene file
  std::filesystem::path script;
  std::filesystem::path data_dir;  // empty: a fresh temporary folder, removed afterwards
  std::uint32_t seed = 5489u;
  bool verbose = false;        // echo log lines to `err` as they come
  std::filesystem::path save;  // a save file put in the data folder before the game starts
  BuildKind build = BuildKind::other;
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
int check_scene(const std::filesystem::path& scene, const BehaviourRegistry& registry,
                std::ostream& out, std::ostream& err);

// The whole command line, with the program's behaviours and script commands.
int lodge_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace lodge
