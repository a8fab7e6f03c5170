#include "app/cli.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/behaviours.hpp"
#include "app/headless_session.hpp"
#include "app/play_check.hpp"
#include "app/script_commands.hpp"
#include "app/script_runner.hpp"
#include "backends/common/folder_storage.hpp"
#include "engine/asset_catalog.hpp"
#include "engine/scene_loader.hpp"
#include "game/global.hpp"
#include "game/save_data.hpp"

namespace lodge {

namespace fs = std::filesystem;

namespace {

// Replaces `file` whole or not at all: a temporary file beside it, renamed over it.
bool write_whole(const fs::path& file, const std::string& text) {
  fs::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o << text;
    if (!o.flush()) {
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, file, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

// Whether a run may end the process at once: not where a leak check at exit (AddressSanitizer's)
// must see every block freed, nor under node (the web build's `lodge`), whose runtime has its
// own way to end.
#if defined(__SANITIZE_ADDRESS__) || defined(__EMSCRIPTEN__)
constexpr bool kEndsAtOnce = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
constexpr bool kEndsAtOnce = false;
#else
constexpr bool kEndsAtOnce = true;
#endif
#else
constexpr bool kEndsAtOnce = true;
#endif

// A finished run's world is thousands of small blocks (nodes, their parts and names, the
// pictures' table); freeing them one by one costs a twentieth of the bundled game's start. The
// system takes the whole process back at once. Nothing is left to write: a save reaches its folder
// whole (and synced) as it is made, and the run holds no file open, so only the two streams
// and C's own buffers are flushed first.
void end_process(int status, std::ostream& out, std::ostream& err) {
  if constexpr (!kEndsAtOnce) return;
  out.flush();
  err.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

int run_scene_script(const RunOptions& options, const BehaviourRegistry& registry,
                     const ScriptCommands& commands, std::ostream& out, std::ostream& err) {
  // The whole script first: a typo late in it must not cost a run up to that line.
  Script script = load_script(options.script, commands);
  if (!script.ok()) {
    // The first hundred in full, so a file that is no script at all still ends in a summary.
    constexpr std::size_t kListed = 100;
    for (std::size_t i = 0; i < script.errors.size() && i < kListed; ++i)
      err << cut_for_message(script.errors[i], 600) << '\n';
    if (script.errors.size() > kListed)
      err << "and " << script.errors.size() - kListed << " more errors, not listed\n";
    err << script.file << ": " << script.errors.size()
        << (script.errors.size() == 1 ? " error" : " errors") << "; nothing was run\n";
    return kExitUnusable;
  }
  if (script.draws) return kExitHandOff;

  std::error_code ec;
  if (!options.data_dir.empty() && fs::exists(options.data_dir, ec) &&
      !fs::is_directory(options.data_dir, ec)) {
    // Every save would fail, and the run would test a game that keeps nothing.
    err << "lodge run: the data folder " << options.data_dir.string() << " is not a folder\n";
    return kExitUnusable;
  }

  HeadlessSession::Options so;
  so.data_dir = options.data_dir;
  // Without a folder of the caller's, nobody keeps the run's files: they stay in memory, and
  // no save of the run touches a disk.
  so.in_memory = options.data_dir.empty();
  so.seed = options.seed;
  so.build = options.build;
  so.echo = options.verbose ? &err : nullptr;
  HeadlessSession session(registry, so);

  SceneLoadResult loaded = session.load(options.scene);
  if (!loaded.ok()) {
    for (auto& p : loaded.problems) err << p.text() << '\n';
    return kExitUnusable;
  }
  if (!options.save.empty()) {
    // In place before the first frame, when the controller looks for it.
    std::string why;
    auto bytes = read_regular_file(options.save, FolderStorage::kMaxFileBytes, &why);
    Global* g = session.world().root().get<Global>();
    if (!bytes) {
      err << "lodge run: cannot read the save file " << options.save.string() << ": " << why
          << '\n';
      return kExitUnusable;
    }
    if (auto d = decode_save(*bytes); !d) {
      if (!options.fresh_if_not_a_save) {
        err << "lodge run: " << options.save.string() << " is not a save file ("
            << d.error().message << "); give --fresh-if-not-a-save to start a fresh game instead\n";
        return kExitUnusable;
      }
      err << "lodge run: " << options.save.string() << " is not a save file (" << d.error().message
          << "); a fresh game starts, as --fresh-if-not-a-save asks\n";
      bytes.reset();
    }
    if (bytes && (!g || !session.storage().write(g->save_file_name(), *bytes))) {
      err << "lodge run: --save needs a scene with a Global on its root\n";
      return kExitUnusable;
    }
  }

  ScriptOutcome outcome = ScriptRunner(session, err).run(script);
  (outcome.passed() ? out : err) << summary(script, outcome) << '\n';
  const int status = outcome.passed() ? kExitPassed : kExitFailed;
  if (options.ends_process) end_process(status, out, err);
  return status;
}

int check_scene(const fs::path& scene, const BehaviourRegistry& registry, std::ostream& out,
                std::ostream& err, const fs::path& proofs_file, const fs::path& sizes_file) {
  HeadlessSession::Options so;
  so.in_memory = true;
  // Lines the behaviours log while waking are not the scene's problems; they are dropped.
  HeadlessSession session(registry, so);
  // A check proves every puzzle itself: a record is what it writes, never what it trusts.
  session.world().proofs().refuse_records();
  std::error_code ec;
  fs::path file = fs::is_directory(scene, ec) ? scene / "scene.json" : scene;
  // Every picture measured from its header, as with the proofs.
  FolderCatalog folder(file.parent_path());
  if (!sizes_file.empty()) folder.keep_sizes();
  SceneLoadResult loaded = load_scene(session.world(), scene, &folder);
  // A scene that loads is held to the rules of play too, unless it says it breaks them.
  if (loaded.ok() && loaded.check_play) {
    loaded.problems = check_play_rules(session.world(), file.string());
    // Listed and cut as the loader's own are: a scene of thousands of faulty nodes still ends
    // in a summary one can read.
    const std::size_t listed = SceneLimits{}.max_problems;
    if (loaded.problems.size() > listed) {
      loaded.unlisted = loaded.problems.size() - listed;
      loaded.problems.resize(listed);
      loaded.problems.push_back(
          {file.string(), "", "",
           "and " + std::to_string(loaded.unlisted) + " more problems, not listed"});
    }
    for (SceneProblem& p : loaded.problems) {
      p.node_path = cut_for_message(p.node_path);
      p.setting = cut_for_message(p.setting);
      p.message = cut_for_message(p.message, 400);
    }
  }
  if (!loaded.ok()) {
    for (auto& p : loaded.problems) out << p.text() << '\n';
    err << loaded.count() << (loaded.count() == 1 ? " problem" : " problems") << '\n';
    return kExitFailed;
  }

  std::size_t nodes = 0, behaviours = 0;
  std::map<std::string, std::size_t> by_type;
  session.world().root().visit([&](Node& n) {
    ++nodes;
    for (auto& b : n.behaviours()) ++behaviours, ++by_type[b->type().name];
  });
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
  // What the author may want to know and a load never works out: each puzzle's fewest moves.
  session.world().root().visit([&](Node& n) {
    for (auto& b : n.behaviours())
      if (std::string figures = b->author_figures(); !figures.empty())
        out << "  " << (n.parent() ? n.path() : "(root)") << " (" << b->type().name
            << "): " << figures << '\n';
  });
  if (!proofs_file.empty()) {
    if (!write_whole(proofs_file, session.world().proofs().text())) {
      err << "lodge check: cannot write " << proofs_file.string() << '\n';
      return kExitUnusable;
    }
    const std::size_t n = session.world().proofs().made_count();
    out << "proofs: " << n << (n == 1 ? " puzzle" : " puzzles") << " proved, recorded in "
        << proofs_file.string() << '\n';
  }
  if (!sizes_file.empty() && !write_whole(sizes_file, folder.size_record())) {
    err << "lodge check: cannot write " << sizes_file.string() << '\n';
    return kExitUnusable;
  }
  return kExitPassed;
}

fs::path default_play_scene(const fs::path& base) {
  std::error_code ec;
  fs::path game = base / "content/hollow_lodge";
  if (fs::is_regular_file(game / "scene.json", ec)) return game;
  return base / "content/demo";
}

fs::path installed_content_base() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path().parent_path() / "share/hollow-lodge";
}

namespace {

// Runs the desktop program in this process's place with the same arguments; returns only
// when it cannot.
int hand_to_desktop(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  fs::path program = (ec ? fs::path(argv[0]) : self).parent_path() / kDesktopProgram;
  if (access(program.c_str(), X_OK) != 0) {
    err << "lodge: " << (argc > 1 ? argv[1] : "this") << " needs the window and drawing of "
        << kDesktopProgram << ", which is not beside this program (looked for " << program.string()
        << "); it is built and installed with lodge\n";
    return kExitUnusable;
  }
  std::vector<const char*> args(argv, argv + argc);
  args.push_back(nullptr);
  args[0] = program.c_str();
  out.flush();
  err.flush();
  execv(program.c_str(), const_cast<char* const*>(args.data()));
  err << "lodge: cannot start " << program.string() << "\n";
  return kExitUnusable;
}

std::optional<std::vector<std::uint8_t>> read_bytes(const fs::path& file, std::string& why) {
  return read_regular_file(file, FolderStorage::kMaxFileBytes, &why);
}

}  // namespace

int save_show(const fs::path& file, std::ostream& out, std::ostream& err) {
  std::string why;
  auto bytes = read_bytes(file, why);
  if (!bytes) {
    err << "lodge save show: cannot read " << file.string() << ": " << why << '\n';
    return kExitUnusable;
  }
  auto d = decode_save(*bytes);
  if (!d) {
    err << "lodge save show: " << file.string() << " is not a save file: " << d.error().message
        << '\n';
    return kExitFailed;
  }
  out << save_to_json(d.value()).dump() << '\n';
  return kExitPassed;
}

int save_write(const fs::path& json_file, const fs::path& file, std::ostream& out,
               std::ostream& err) {
  std::string why;
  auto text = read_bytes(json_file, why);
  if (!text) {
    err << "lodge save write: cannot read " << json_file.string() << ": " << why << '\n';
    return kExitUnusable;
  }
  nlohmann::json j = nlohmann::json::parse(text->begin(), text->end(), nullptr, false);
  if (j.is_discarded()) {
    err << "lodge save write: " << json_file.string() << " is not JSON\n";
    return kExitFailed;
  }
  auto d = save_from_json(j);
  if (!d) {
    err << "lodge save write: " << json_file.string() << ": " << d.error().message << '\n';
    return kExitFailed;
  }
  // Same atomic replace as the game's own saves.
  fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  FolderStorage storage(dir);
  if (!storage.write(file.filename().string(), encode_save(d.value()))) {
    err << "lodge save write: cannot write " << file.string() << '\n';
    return kExitFailed;
  }
  out << "wrote " << file.string() << '\n';
  return kExitPassed;
}

int lodge_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               const DesktopParts* desktop, bool ends_process) {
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
                      "Folder for saved data (default: a folder in memory, gone afterwards)");
  run_cmd->add_option("--seed", run.seed, "Seed of the world's random source");
  run_cmd->add_flag("--verbose", run.verbose, "Echo log lines to stderr as they come");
  std::map<std::string, BuildKind> builds{
      {"phone", BuildKind::phone}, {"web", BuildKind::web}, {"other", BuildKind::other}};
  run_cmd->add_option("--build", run.build, "Which build to play as: phone, web or other")
      ->transform(CLI::CheckedTransformer(builds, CLI::ignore_case));
  run_cmd->add_option("--save", run.save,
                      "A save file to start from, put in the data folder before the game starts; "
                      "a file that holds no save is an error");
  run_cmd->add_flag("--fresh-if-not-a-save", run.fresh_if_not_a_save,
                    "With --save: a file that holds no save starts a fresh game instead");

  fs::path check_dir;
  fs::path proofs_file;
  CLI::App* check_cmd = app.add_subcommand("check", "Load a scene and list every problem in it");
  check_cmd->add_option("--scene", check_dir, "Scene folder (holding scene.json) or scene file")
      ->required();
  CLI::Option* write_proofs =
      check_cmd
          ->add_option("--write-proofs", proofs_file,
                       "Record the proofs that the puzzles can be won, so the game need not "
                       "prove them again at each start: beside the scene (proofs.json, with "
                       "the pictures' sizes in picture_sizes.txt), or in the file named")
          ->expected(0, 1);

  CLI::App* save_cmd = app.add_subcommand("save", "Read and write save files");
  save_cmd->require_subcommand(1);
  fs::path show_file, write_json, write_file;
  CLI::App* show_cmd =
      save_cmd->add_subcommand("show", "Print the state a save file holds, as JSON");
  show_cmd->add_option("FILE", show_file, "The save file")->required();
  CLI::App* write_cmd =
      save_cmd->add_subcommand("write", "Write a save file from the JSON form (docs/saves.md)");
  write_cmd->add_option("JSON", write_json, "The JSON file")->required();
  write_cmd->add_option("FILE", write_file, "The save file to write")->required();

  PlayOptions play;
  CLI::App* play_cmd = app.add_subcommand("play", "Play a scene in a window, with sound");
  play_cmd->add_option("--scene", play.scene,
                       "Scene folder (default: content/hollow_lodge, or content/demo until the "
                       "game is there)");
  play_cmd->add_option("--build", play.build, "Which build to play as: phone, web or other")
      ->transform(CLI::CheckedTransformer(builds, CLI::ignore_case));
  play_cmd->add_option("--data-dir", play.data_dir,
                       "Folder for saved data (default: the player's data folder for the game)");
  play_cmd->add_option("--frames", play.frames, "Quit after this many frames (for measuring)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e, out, err);
    return code == 0 ? kExitPassed : kExitUnusable;
  }

  if (*show_cmd) return save_show(show_file, out, err);
  if (*write_cmd) return save_write(write_json, write_file, out, err);
  BehaviourRegistry registry;
  register_behaviours(registry);
  if (*check_cmd) {
    if (write_proofs->count() == 0) return check_scene(check_dir, registry, out, err);
    std::error_code ec;
    fs::path scene_file = fs::is_directory(check_dir, ec) ? check_dir / "scene.json" : check_dir;
    // Beside the scene, its pictures' sizes too; a proof record sent elsewhere (into a packed
    // game) goes alone, since the pictures it would describe are not there.
    const fs::path beside = scene_file.parent_path();
    if (!proofs_file.empty()) return check_scene(check_dir, registry, out, err, proofs_file);
    return check_scene(check_dir, registry, out, err, beside / ProofRecord::kFileName,
                       beside / FolderCatalog::kSizeRecord);
  }
  if (*play_cmd) {
    if (!desktop) return hand_to_desktop(argc, argv, out, err);
    return desktop->play(play, registry, out, err);
  }
  run.ends_process = ends_process;
  ScriptCommands commands;
  register_script_commands(commands);
  if (desktop) desktop->add_commands(commands);
  int status = run_scene_script(run, registry, commands, out, err);
  return status == kExitHandOff ? hand_to_desktop(argc, argv, out, err) : status;
}

}  // namespace lodge
