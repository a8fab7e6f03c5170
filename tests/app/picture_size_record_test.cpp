// The record of a scene's picture sizes spares a start the header reads, but a picture is
// taken at its recorded size only while its file is exactly as it was measured: the bound on
// a picture's size and the report of a missing file hold as without a record.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/behaviours.hpp"
#include "app/cli.hpp"
#include "app/headless_session.hpp"
#include "engine/asset_catalog.hpp"
#include "engine/scene_loader.hpp"
#include "engine/world.hpp"

namespace lodge {
namespace {

namespace fs = std::filesystem;

std::string png_header(std::uint32_t w, std::uint32_t h) {
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
  return s + std::string("\x08\x06\0\0\0\0\0\0\0", 9);
}

std::string text_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct PictureSizeRecordTest : ::testing::Test {
  TempFolder dir{"lodge-sizes"};
  BehaviourRegistry registry;
  PictureSizeRecordTest() { register_behaviours(registry); }

  fs::path at(const std::string& rel) const { return dir.path() / rel; }
  void put(const std::string& rel, const std::string& text) {
    fs::create_directories(at(rel).parent_path());
    std::ofstream(at(rel), std::ios::binary) << text;
  }
  // A record leaves out a file changed in the tick of the file system's clock it is made in;
  // these wait for the clock to pass the last change, as any real edit before a check does.
  // Every picture written so far counts, not only the first: a later one can fall in a later
  // tick, and the record would then rightly leave it out.
  void wait_past_changes() {
    struct timespec last {};
    for (const auto& entry : fs::recursive_directory_iterator(at("art"))) {
      struct stat st {};
      ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
      if (st.st_ctim.tv_sec > last.tv_sec ||
          (st.st_ctim.tv_sec == last.tv_sec && st.st_ctim.tv_nsec > last.tv_nsec))
        last = st.st_ctim;
    }
    for (;;) {
      struct timespec now {};
      ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
      if (now.tv_sec > last.tv_sec || (now.tv_sec == last.tv_sec && now.tv_nsec > last.tv_nsec))
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::string record() {
    std::ostringstream out, err;
    EXPECT_EQ(check_scene(dir.path(), registry, out, err, at("proofs.json"),
                          at(FolderCatalog::kSizeRecord)),
              kExitPassed)
        << out.str() << err.str();
    return text_of(at(FolderCatalog::kSizeRecord));
  }
  struct Loaded {
    std::string problems;
    int a_width = 0;
  };
  Loaded load() {
    MemoryLog log;
    World world(log, registry);
    SceneLoadResult r = load_scene(world, dir.path());
    Loaded l;
    for (auto& p : r.problems) l.problems += p.text() + "\n";
    if (const Picture* a = world.assets().picture("a")) l.a_width = a->width;
    return l;
  }
};

TEST_F(PictureSizeRecordTest, TrustedOnlyWhileEachFileIsAsMeasured) {
  put("scene.json",
      R"({"check": "load", "pictures": {"a": "art/a.png", "b": "art/b.png"}, "root": {}})");
  put("art/a.png", png_header(40, 30));
  put("art/b.png", png_header(8, 8));
  wait_past_changes();
  const std::string made = record();
  ASSERT_NE(made.find("40 30 33 "), std::string::npos) << made;
  ASSERT_NE(made.find(" art/b.png\n"), std::string::npos) << made;

  // An entry whose status fits is taken without a look inside the file: one that claims
  // another width for the very same file shows it.
  std::string claimed = made;
  claimed.replace(claimed.find("40 30 33 "), 9, "41 30 33 ");
  put(FolderCatalog::kSizeRecord, claimed);
  EXPECT_EQ(load().a_width, 41);
  // A text that is not wholly a record is none: every picture is measured. A heading of
  // another format, a record cut short, a line without its name, a line out of order:
  for (const std::string& garbled :
       {"lodge picture sizes 2\n" + claimed.substr(claimed.find('\n') + 1),
        claimed.substr(0, claimed.size() - 1), claimed + "41 30 33 1 2\n",
        claimed + "1 1 33 1 2 art/0.png\n"}) {
    put(FolderCatalog::kSizeRecord, garbled);
    Loaded l = load();
    EXPECT_EQ(l.a_width, 40) << garbled;
    EXPECT_EQ(l.problems, "") << garbled;
  }

  // The same number of bytes written again, for a picture past the bound, and a file gone:
  // the record claims the old size and the file is still there, and neither is believed.
  put(FolderCatalog::kSizeRecord, made);
  put("art/a.png", png_header(9000, 30));
  fs::remove(at("art/b.png"));
  Loaded l = load();
  EXPECT_NE(l.problems.find("a picture of 9000 x 30 pixels; a scene picture is at most 8192"),
            std::string::npos)
      << l.problems;
  EXPECT_NE(l.problems.find("missing asset file \"art/b.png\""), std::string::npos) << l.problems;
}

TEST_F(PictureSizeRecordTest, APictureChangedInTheTickItIsMeasuredInIsLeftOut) {
  put("art/a.png", png_header(40, 30));
  wait_past_changes();
  FolderCatalog folder(dir.path());
  folder.keep_sizes();
  put("art/c.png", png_header(5, 6));  // in the record's own tick, or after it
  EXPECT_EQ(folder.picture_size("art/a.png"), (std::pair{40, 30}));
  EXPECT_EQ(folder.picture_size("art/c.png"), (std::pair{5, 6}));
  const std::string record = folder.size_record();
  EXPECT_NE(record.find(" art/a.png\n"), std::string::npos) << record;
  EXPECT_EQ(record.find("art/c.png"), std::string::npos) << record;
}

}  // namespace
}  // namespace lodge
