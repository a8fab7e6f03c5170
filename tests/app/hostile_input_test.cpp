// Files an attacker, a broken disk or a slip of the hand could give the program by path, each
// run through the real `lodge` in a process of its own: every one ends with its problem named,
// with a status and no signal, within bounded memory and time. Large and special files (a
// pipe, a link to a device, a sparse file of 2 GB) are made here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/cli.hpp"
#include "app/headless_session.hpp"

namespace lodge::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;  // the exit status; -1 when the program did not exit by itself
  int signal = 0;   // the signal that ended it, if one did
  bool timed_out = false;
  long peak_kb = 0;    // its largest resident size
  std::string output;  // stdout and stderr together
};

// Runs `lodge ARGS...` (or, with `wrap`, `wrap... lodge ARGS...`), killing it after `limit`.
Outcome run_lodge(const std::vector<std::string>& args, const fs::path& output_file,
                  std::chrono::seconds limit = std::chrono::seconds(60),
                  const std::vector<std::string>& wrap = {}) {
  std::vector<std::string> all = wrap;
  all.push_back(LODGE_BINARY);
  all.insert(all.end(), args.begin(), args.end());
  Outcome o;
  pid_t pid = fork();
  if (pid == 0) {
    int fd = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int st = 0;
  struct rusage use {};
  for (;;) {
    pid_t done = wait4(pid, &st, WNOHANG, &use);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      o.timed_out = true;
      kill(pid, SIGKILL);
      wait4(pid, &st, 0, &use);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(st)) o.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) o.signal = WTERMSIG(st);
  o.peak_kb = use.ru_maxrss;
  std::ifstream in(output_file, std::ios::binary);
  o.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return o;
}

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The header of a PNG claiming w x h pixels: all a scene check reads of a picture.
std::string png_header(std::uint32_t w, std::uint32_t h) {
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
  return s + std::string("\x08\x06\0\0\0\0\0\0\0", 9);
}

void sparse(const fs::path& p, off_t size) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  ::close(fd);
}

std::string repeated(char c, std::size_t n) {
  return std::string(n, c);
}

struct HostileInput : ::testing::Test {
  TempFolder dir{"lodge-hostile"};
  fs::path scene_dir() { return dir.path() / "scene"; }
  fs::path script() { return dir.path() / "ok.lodge"; }
  HostileInput() { write(script(), "frames 1\n"); }
};

TEST_F(HostileInput, EachFileIsAProblemNamedWithAStatusNoSignalAndBoundedMemory) {
  const std::string basic = std::string(LODGE_SCENES_DIR) + "/basic";
  const std::string game = std::string(LODGE_SOURCE_DIR) + "/content/hollow_lodge";
  auto check = [&](const std::string& scene_json) {
    write(scene_dir() / "scene.json", scene_json);
    return std::vector<std::string>{"check", "--scene", scene_dir().string()};
  };
  // `lodge run` of the basic scene resuming the save file `name`.
  auto with_save = [&](const std::string& name) {
    return std::vector<std::string>{"run",
                                    "--scene",
                                    basic,
                                    "--script",
                                    script().string(),
                                    "--save",
                                    (dir.path() / name).string()};
  };
  struct Case {
    std::string what;
    std::function<std::vector<std::string>()> make;  // makes the files, gives the arguments
    int status;
    std::string problem;  // a part of the output naming the problem
  };
  std::vector<std::string> lots;
  const Case cases[] = {
      {"a picture whose header claims 23171 x 23171 pixels",
       [&] {
         write(scene_dir() / "art/huge.png", png_header(23171, 23171));
         return check(R"({"pictures": {"huge": "art/huge.png"}, "root": {}})");
       },
       kExitFailed, "a picture of 23171 x 23171 pixels"},
      {"scene.json a link to /dev/zero",
       [&] {
         fs::create_directories(scene_dir());
         fs::create_symlink("/dev/zero", scene_dir() / "scene.json");
         return std::vector<std::string>{"check", "--scene", scene_dir().string()};
       },
       kExitFailed, "cannot read the scene file: not a regular file"},
      {"scene.json a named pipe nobody writes",
       [&] {
         fs::create_directories(scene_dir());
         mkfifo((scene_dir() / "scene.json").c_str(), 0600);
         return std::vector<std::string>{"check", "--scene", scene_dir().string()};
       },
       kExitFailed, "cannot read the scene file: not a regular file"},
      {"scene.json a sparse file of 2 GB",
       [&] {
         fs::create_directories(scene_dir());
         sparse(scene_dir() / "scene.json", off_t{2} << 30);
         return std::vector<std::string>{"check", "--scene", scene_dir().string()};
       },
       kExitFailed, "larger than any file of its kind"},
      {"a script that is a named pipe",
       [&] {
         mkfifo((dir.path() / "pipe.lodge").c_str(), 0600);
         return std::vector<std::string>{"run", "--scene", basic, "--script",
                                         (dir.path() / "pipe.lodge").string()};
       },
       kExitUnusable, "cannot read the script file: not a regular file"},
      {"a script that is a sparse file of 2 GB",
       [&] {
         sparse(dir.path() / "big.lodge", off_t{2} << 30);
         return std::vector<std::string>{"run", "--scene", basic, "--script",
                                         (dir.path() / "big.lodge").string()};
       },
       kExitUnusable, "cannot read the script file: larger than any file of its kind"},
      {"a save that is a named pipe",
       [&] {
         mkfifo((dir.path() / "save.txt").c_str(), 0600);
         return with_save("save.txt");
       },
       kExitUnusable, "cannot read the save file"},
      {"a save that is a link to /dev/zero",
       [&] {
         fs::create_symlink("/dev/zero", dir.path() / "zero.txt");
         return with_save("zero.txt");
       },
       kExitUnusable, "zero.txt: not a regular file"},
      {"a save that holds no save",
       [&] {
         write(dir.path() / "notes.txt", "my notes");
         return with_save("notes.txt");
       },
       kExitUnusable, "notes.txt is not a save file"},
      {"a save that holds no save, a fresh start asked for",
       [&] {
         write(dir.path() / "notes.txt", "my notes");
         auto args = with_save("notes.txt");
         args.push_back("--fresh-if-not-a-save");
         return args;
       },
       kExitPassed, "a fresh game starts"},
      {"a data folder that is a file",
       [&] {
         write(dir.path() / "data", "x");
         return std::vector<std::string>{"run",
                                         "--scene",
                                         basic,
                                         "--script",
                                         script(),
                                         "--data-dir",
                                         (dir.path() / "data").string()};
       },
       kExitUnusable, "the data folder " + (dir.path() / "data").string() + " is not a folder"},
      {"a folder where the game's save belongs",
       [&] {
         fs::create_directories(dir.path() / "data/hollow_lodge_run.txt");
         write(dir.path() / "moved.lodge",
               "expect log-contains \"is a folder, not a save file; moved aside to "
               "hollow_lodge_run.txt.bad\"\nexpect save fresh\n");
         return std::vector<std::string>{"run",
                                         "--scene",
                                         game,
                                         "--script",
                                         (dir.path() / "moved.lodge").string(),
                                         "--data-dir",
                                         (dir.path() / "data").string()};
       },
       kExitPassed, "passed"},
      {"a numbered range at the largest 64-bit number",
       [&] {
         return check(
             R"({"pictures": {"p{i}": {"numbers": [9223372036854775807, 9223372036854775807],
                        "size": [1, 1]}}, "root": {}})");
       },
       kExitFailed, "expected [first, last], 32-bit whole numbers"},
      {"5 KB asking for 10^7 pictures",
       [&] {
         std::string s = R"({"pictures": {)";
         for (int k = 0; k < 100; ++k)
           s += (k ? ", " : "") + std::string("\"p") + std::to_string(k) +
                R"(_{i}": {"numbers": [0, 100000], "size": [1, 1]})";
         return check(s + R"(}, "root": {}})");
       },
       kExitFailed, "the scene declares more than 100000 pictures"},
      {"100001 copies of a 20 KB text",
       [&] {
         return check(
             R"({"root": {"children": [{"repeat": {"from": 0, "to": 100000, "node": {"name": "t{i}", "text": ")" +
             repeated('x', 20000) + R"("}}}]}})");
       },
       kExitFailed, "more than 64 MB of text in all"},
      {"100001 copies of a faulty 200 KB template",
       [&] {
         return check(
             R"({"root": {"children": [{"repeat": {"from": 0, "to": 100000, "node": {"name": "n{i}", "bogus": ")" +
             repeated('y', 200000) + R"("}}}]}})");
       },
       kExitFailed, ", not listed"},
      {"a node name of 15 MB with a fault",
       [&] {
         return check(R"({"root": {"children": [{"name": ")" + repeated('n', 15u << 20) +
                      R"(", "bogus": 1}]}})");
       },
       kExitFailed, "nnn … nnn"},
      {"the bundled game with hundreds of collectibles that break its rules of play",
       [&] {
         fs::create_directories(scene_dir());
         for (const char* d : {"art", "sounds"})
           fs::create_directory_symlink(fs::path(game) / d, scene_dir() / d);
         std::ifstream in(fs::path(game) / "scene.json", std::ios::binary);
         std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         // One more child of the root: 300 collectibles whose names give no object number.
         const std::string children = "\"children\": [";
         text.insert(text.find(children) + children.size(),
                     R"({"repeat": {"from": 0, "to": 299, "node": {"name": "x{i}",
                         "behaviours": [{"type": "Object_Collect"}]}}}, )");
         return check(text);
       },
       kExitFailed, "more problems, not listed"},
      {"a resolution of 2e9 written without a point",
       [&] { return check(R"({"resolution": [2000000000, 720], "root": {}})"); }, kExitFailed,
       "setting \"resolution\": expected [width, height] in pixels"},
      {"a picture size of 2e9 written without a point",
       [&] { return check(R"({"pictures": {"p": {"size": [2000000000, 1]}}, "root": {}})"); },
       kExitFailed, "setting \"pictures.p.size\": bad value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(scene_dir());
    for (const char* f : {"pipe.lodge", "big.lodge", "save.txt", "zero.txt", "notes.txt", "data"})
      fs::remove_all(dir.path() / f);
    std::vector<std::string> args = c.make();
    Outcome o = run_lodge(args, dir.path() / "out.txt");
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, c.status) << o.output.substr(0, 2000);
    EXPECT_NE(o.output.find(c.problem), std::string::npos) << o.output.substr(0, 2000);
    // Whatever the file asks for, the program stays small, and so does what it prints.
    EXPECT_LT(o.peak_kb, 1024 * 1024) << "peak " << o.peak_kb << " KB";
    EXPECT_LT(o.output.size(), 64u * 1024) << o.output.substr(0, 2000);
  }
}

// A full disk, made for real: a tiny memory file system, mounted in a namespace of the test's
// own, filled to the last byte and holding an earlier save, is the bundled game's data folder.
// The saves fail; the earlier save stays as it was; the notice shows; the game goes on.
TEST_F(HostileInput, OnAFullDiskTheLastSaveIsKeptTheNoticeShowsAndTheGameGoesOn) {
  if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "this machine gives no mount namespace to make a full disk in";
  const fs::path mnt = dir.path() / "disk";
  fs::create_directories(mnt);
  write(dir.path() / "full.lodge", R"(
expect resume yes
expect saved obj_arr 7 set
tap Title/Play_Page/Resume
frames 1
expect active Bg1
expect no-log "SaveGame"
tap Bg1/hs_nightstand
expect active zoom_container/zoom1
expect log-contains "/disk; the previous save is kept"
expect active save_notice
tap zoom_container/zoom1/obj3
wait 1.1
expect flag obj_arr 3 set
expect inventory 0,0,0,0,7,3
expect saved obj_arr 3 clear
expect saved obj_arr 7 set
expect saved-inventory 0,0,0,0,7
tap zoom_container/zoom_close
wait 7
expect inactive save_notice
expect active Bg1
)");
  const std::string save = std::string(LODGE_FIXTURES_DIR) + "/save-files/object-7-collected.txt";
  const std::string shell = "mount -t tmpfs -o size=16k tmpfs '" + mnt.string() + "' && cp '" +
                            save + "' '" + mnt.string() + "/hollow_lodge_run.txt' && " +
                            "{ dd if=/dev/zero of='" + mnt.string() +
                            "/filler' bs=1k 2>/dev/null; true; } && exec \"$0\" \"$@\"";
  Outcome o = run_lodge(
      {"run", "--scene", std::string(LODGE_SOURCE_DIR) + "/content/hollow_lodge", "--script",
       (dir.path() / "full.lodge").string(), "--data-dir", mnt.string()},
      dir.path() / "out.txt", std::chrono::seconds(120), {"unshare", "-rm", "sh", "-c", shell});
  EXPECT_EQ(o.signal, 0);
  EXPECT_EQ(o.status, kExitPassed) << o.output;
}

}  // namespace
}  // namespace lodge::test
