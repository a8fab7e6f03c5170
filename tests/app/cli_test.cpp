#include "app/cli.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/behaviours.hpp"
#include "app/script_commands.hpp"
#include "app_test_support.hpp"

namespace lodge::test {
namespace {

namespace fs = std::filesystem;

// Writes a file in the data folder on start and logs where that folder is.
class Saver : public Behaviour {
 public:
  static constexpr const char* type_name = "Saver";
  void start() override {
    Storage* s = world().services().storage;
    if (!s) return;
    s->write("probe.txt", {'o', 'k'});
    world().log().info("data in " + s->describe());
    if (auto back = s->read("probe.txt"))
      world().log().info("read back " + std::string(back->begin(), back->end()));
  }
};

void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

const char* kScene = R"({
  "root": {"children": [
    {"name": "Clock", "behaviours": [{"type": "Ticker"}, {"type": "Saver"}]},
    {"name": "Title", "text": "Hello"}
  ]}
})";

struct CliTest : ::testing::Test {
  TempFolder dir{"lodge-cli-test"};
  BehaviourRegistry registry;
  ScriptCommands commands;
  std::ostringstream out, err;
  RunOptions options;

  CliTest() {
    register_behaviours(registry);
    register_probes(registry);
    registry.add<Saver>();
    register_script_commands(commands);
    write_file(dir.path() / "scene" / "scene.json", kScene);
    options.scene = dir.path() / "scene";
    options.script = dir.path() / "test.lodge";
  }

  int run(const std::string& script) {
    write_file(options.script, script);
    return run_scene_script(options, registry, commands, out, err);
  }
  std::string script_name() const { return options.script.string(); }
};

TEST_F(CliTest, PassingRunExitsZeroWithItsSummary) {
  EXPECT_EQ(run("expect log started\nexpect text Title Hello\n"), kExitPassed);
  EXPECT_EQ(out.str(), script_name() + ": passed, 2 expectations held (2 lines, 1 frame)\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(CliTest, FailingRunExitsOneNamingTheLine) {
  EXPECT_EQ(run("frames 2\n\nexpect text Title Bye\nexpect log started\n"), kExitFailed);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), script_name() + ":3: expected \"Title\" to show \"Bye\", found \"Hello\"\n" +
                           script_name() +
                           ": FAILED, 1 of 2 expectations did not hold (3 lines, 3 frames)\n");
}

TEST_F(CliTest, StoppedRunExitsOne) {
  EXPECT_EQ(run("tap Nowhere\n"), kExitFailed);
  EXPECT_NE(err.str().find(":1: error: no node \"Nowhere\" at the top of the scene\n"),
            std::string::npos);
  EXPECT_NE(err.str().find("STOPPED at line 1"), std::string::npos);
}

TEST_F(CliTest, ScriptErrorsExitTwoBeforeTheSceneIsLoaded) {
  options.scene = dir.path() / "no-such-scene";
  EXPECT_EQ(run("frames 1\nfly away\nwait\n"), kExitUnusable);
  EXPECT_EQ(err.str(), script_name() + ":2: error: unknown command \"fly\"\n" + script_name() +
                           ":3: error: wait: expected the seconds to wait, found nothing (usage: "
                           "wait SECONDS)\n" +
                           script_name() + ": 2 errors; nothing was run\n");

  std::ostringstream e2;
  options.script = dir.path() / "missing.lodge";
  EXPECT_EQ(run_scene_script(options, registry, commands, out, e2), kExitUnusable);
  EXPECT_NE(e2.str().find("missing.lodge: error: cannot read the script file"), std::string::npos);
}

TEST_F(CliTest, SceneProblemsExitTwoListingEach) {
  write_file(dir.path() / "scene" / "scene.json",
             R"({"root": {"children": [{"name": "A", "behaviours": [{"type": "Nope"}]}]}})");
  EXPECT_EQ(run("frames 1\n"), kExitUnusable);
  EXPECT_NE(
      err.str().find("node \"A\": setting \"behaviours[0]\": unknown behaviour type \"Nope\""),
      std::string::npos)
      << err.str();
}

TEST_F(CliTest, DataDirKeepsWhatWasWrittenAndWithoutOneNoDiskIsTouched) {
  options.data_dir = dir.path() / "data";
  EXPECT_EQ(run("frames 1\n"), kExitPassed);
  EXPECT_TRUE(fs::exists(dir.path() / "data" / "probe.txt"));

  // With no data folder, the run's files stay in memory: nothing is written to any disk, not
  // even a temporary folder. --verbose echoes the log line that says where they are.
  options.data_dir.clear();
  options.verbose = true;
  err.str("");
  const fs::path tmp = dir.path() / "tmp";
  fs::create_directories(tmp);
  const char* had = std::getenv("TMPDIR");
  const std::string before = had ? had : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  EXPECT_EQ(run("frames 1\n"), kExitPassed);
  if (had)
    setenv("TMPDIR", before.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_NE(err.str().find("[info] data in (a folder in memory)"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("[info] read back ok"), std::string::npos) << err.str();
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_FALSE(fs::exists(dir.path() / "data" / "probe.txt.tmp"));
}

TEST_F(CliTest, CheckSummarisesACleanScene) {
  std::ostringstream o, e;
  BehaviourRegistry program;
  register_behaviours(program);
  fs::path basic = fs::path(LODGE_SCENES_DIR) / "basic";
  EXPECT_EQ(check_scene(basic, program, o, e), kExitPassed);
  EXPECT_EQ(o.str(), "OK " + (basic / "scene.json").string() +
                         ": 17 nodes, 2 behaviours (Call_On_Release 1, Switch_Active 1)\n");
}

TEST_F(CliTest, CheckListsEveryProblem) {
  write_file(dir.path() / "bad" / "scene.json", R"({
    "pictures": {"wall": "art/wall.png"},
    "root": {"children": [
      {"name": "A", "behaviours": [{"type": "Nope"}]},
      {"name": "B", "behaviours": [{"type": "Probe", "volume": 1}]},
      {"name": "C", "behaviours": [{"type": "Call_On_Release", "target": "Gone", "operation": "x"}]}
    ]}
  })");
  std::ostringstream o, e;
  EXPECT_EQ(check_scene(dir.path() / "bad", registry, o, e), kExitFailed);
  std::string f = (dir.path() / "bad" / "scene.json").string();
  EXPECT_EQ(o.str(),
            f + ": setting \"pictures.wall.file\": missing asset file \"art/wall.png\"\n" + f +
                ": node \"A\": setting \"behaviours[0]\": unknown behaviour type \"Nope\"\n" + f +
                ": node \"B\": setting \"Probe.volume\": unknown setting of Probe\n" + f +
                ": node \"C\": setting \"Call_On_Release.target\": no node at \"Gone\"\n");
  EXPECT_EQ(e.str(), "4 problems\n");
}

TEST(LodgeMain, BadCommandLinesExitTwo) {
  struct Case {
    std::vector<const char*> args;
    int status;
  };
  const Case cases[] = {
      {{"lodge"}, kExitUnusable},
      {{"lodge", "fly"}, kExitUnusable},
      {{"lodge", "run", "--scene", "x"}, kExitUnusable},
      {{"lodge", "check"}, kExitUnusable},
      {{"lodge", "run", "--help"}, kExitPassed},
  };
  for (const Case& c : cases) {
    std::ostringstream o, e;
    EXPECT_EQ(lodge_main(static_cast<int>(c.args.size()), c.args.data(), o, e), c.status)
        << c.args.back();
  }
}

TEST(LodgeMain, SaveShowAndWriteRoundTripTheJsonForm) {
  TempFolder dir("lodge-save-cli");
  const std::string json =
      R"({"hit_arr":[4],"obj_eff_arr1":[],"obj_arr":[7,12],"seen_arr":[3],"code_arr":[],)"
      R"("door_arr":[1],"lens":{"hit_arr":105,"obj_eff_arr1":105,"obj_arr":105,"seen_arr":105,)"
      R"("code_arr":105,"door_arr":105},"inv_arr":[0,0,0,0,12]})";
  write_file(dir.path() / "state.json", json);
  const std::string in = (dir.path() / "state.json").string();
  const std::string out = (dir.path() / "save.txt").string();
  std::ostringstream o, e;
  const char* write_args[] = {"lodge", "save", "write", in.c_str(), out.c_str()};
  ASSERT_EQ(lodge_main(5, write_args, o, e), kExitPassed) << e.str();
  std::ostringstream o2, e2;
  const char* show_args[] = {"lodge", "save", "show", out.c_str()};
  ASSERT_EQ(lodge_main(4, show_args, o2, e2), kExitPassed) << e2.str();
  EXPECT_EQ(o2.str(), json + "\n");

  // A file that is not a save, and JSON that does not describe one, are refused with a reason.
  write_file(dir.path() / "junk.txt", "not a save");
  const std::string junk = (dir.path() / "junk.txt").string();
  std::ostringstream o3, e3;
  const char* junk_args[] = {"lodge", "save", "show", junk.c_str()};
  EXPECT_EQ(lodge_main(4, junk_args, o3, e3), kExitFailed);
  EXPECT_NE(e3.str().find("is not a save file"), std::string::npos) << e3.str();
  write_file(dir.path() / "bad.json", R"({"obj_arr":[105]})");
  const std::string bad = (dir.path() / "bad.json").string();
  std::ostringstream o4, e4;
  const char* bad_args[] = {"lodge", "save", "write", bad.c_str(), out.c_str()};
  EXPECT_EQ(lodge_main(5, bad_args, o4, e4), kExitFailed);
  std::ostringstream o5, e5;
  ASSERT_EQ(lodge_main(4, show_args, o5, e5), kExitPassed);
  EXPECT_EQ(o5.str(), json + "\n");  // the earlier save is untouched
}

#ifdef LODGE_BINARY
// The real program, as ctest and scripts/play call it.
struct Ran {
  int status;
  std::string output;
};
Ran run_program(const std::string& args) {
  std::string cmd = std::string("'") + LODGE_BINARY + "' " + args + " 2>&1";
  Ran r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(LodgeProgram, RunsAndChecksScenesEndToEnd) {
  TempFolder dir("lodge-cli-test");
  fs::path script = dir.path() / "fail.lodge";
  write_file(script, "wait 0.5\nexpect position Canvas/Panel 1,7\nexpect active Canvas/Panel\n");
  std::string scene = std::string(LODGE_SCENES_DIR) + "/basic";

  Ran failed = run_program("run --scene '" + scene + "' --script '" + script.string() + "'");
  EXPECT_EQ(failed.status, kExitFailed) << failed.output;
  EXPECT_NE(failed.output.find(script.string() +
                               ":2: expected \"Canvas/Panel\" at (1, 7) within 0.01, found (1, 0)"),
            std::string::npos)
      << failed.output;

  Ran demo = run_program(std::string("check --scene '") + LODGE_SOURCE_DIR + "/content/demo'");
  EXPECT_EQ(demo.status, kExitPassed) << demo.output;
  EXPECT_EQ(demo.output.rfind("OK ", 0), 0u) << demo.output;

  Ran demo_run =
      run_program(std::string("run --scene '") + LODGE_SOURCE_DIR + "/content/demo' --script '" +
                  LODGE_SOURCE_DIR + "/content/demo/demo.lodge'");
  EXPECT_EQ(demo_run.status, kExitPassed) << demo_run.output;
  // The program ends at once after a run: the summary, on a pipe's buffered stdout, still
  // comes out whole.
  EXPECT_NE(demo_run.output.find("demo.lodge: passed, "), std::string::npos) << demo_run.output;
  // A first start writes a fresh save, whole, before the program is gone.
  const fs::path data = dir.path() / "data";
  fs::create_directory(data);
  write_file(script, "frames 1\n");
  Ran saving = run_program("run --scene '" + std::string(LODGE_SCENES_DIR) + "/items' --script '" +
                           script.string() + "' --data-dir '" + data.string() + "'");
  EXPECT_EQ(saving.status, kExitPassed) << saving.output;
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(data)) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u) << saving.output;
  EXPECT_NE(kept[0].extension(), ".tmp");
  EXPECT_GT(fs::file_size(kept[0]), 0u);
}

// `lodge` itself draws nothing; a script that takes a screenshot, and `lodge play`, run in the
// desktop program beside it, with the same command line.
TEST(LodgeProgram, HandsDrawingAndTheWindowToTheDesktopProgram) {
  TempFolder dir("lodge-cli-test");
  fs::path script = dir.path() / "shot.lodge";
  fs::path png = dir.path() / "shot.png";
  write_file(script,
             "wait 0.2\nscreenshot " + quote(png.string()) + "\nexpect active Canvas/Panel\n");
  std::string scene = std::string(LODGE_SCENES_DIR) + "/basic";
  Ran shot = run_program("run --scene '" + scene + "' --script '" + script.string() + "'");
  EXPECT_EQ(shot.status, kExitPassed) << shot.output;
  EXPECT_TRUE(fs::is_regular_file(png)) << shot.output;

  // A typo is still reported by `lodge` itself, before anything is handed over.
  write_file(script, "screenshot\n");
  Ran bad = run_program("run --scene '" + scene + "' --script '" + script.string() + "'");
  EXPECT_EQ(bad.status, kExitUnusable) << bad.output;
  EXPECT_NE(bad.output.find("screenshot FILE"), std::string::npos) << bad.output;

  Ran play = run_program("play --scene '" + scene + "' --frames 1 --data-dir '" +
                         dir.path().string() + "'");
  EXPECT_NE(play.output.find("lodge play"), std::string::npos) << play.output;
}
#endif

}  // namespace
}  // namespace lodge::test
