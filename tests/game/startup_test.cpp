#include <gtest/gtest.h>

#include "game/save_data.hpp"
#include "game_harness.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::GameRun;

SaveData saved(GameRun& run) {
  auto bytes = run.storage.read("hollow_lodge_run.txt");
  EXPECT_TRUE(bytes.has_value());
  auto d = decode_save(bytes.value_or(std::vector<std::uint8_t>{}));
  EXPECT_TRUE(d.ok());
  return d ? d.value() : SaveData{};
}

TEST(Startup, FirstStartWritesAFreshSaveAndOffersNoResume) {
  DataFolder data;
  GameRun run(data.path);
  EXPECT_TRUE(run.logged("save file not exist"));
  EXPECT_EQ(saved(run), SaveData{});
  Global& g = run.global();
  EXPECT_FALSE(g.resume);
  EXPECT_FALSE(run.active("Box"));
  EXPECT_FALSE(run.active("inventory"));
  EXPECT_FALSE(run.active("black"));
  EXPECT_TRUE(run.active("Title"));
  EXPECT_FALSE(run.active("Title/Play_Page/Resume"));
  EXPECT_TRUE(run.active("Title/Test_Btn"));  // testing is on in this scene
  EXPECT_EQ(run.node("Title/version")->text()->text, "Current version 0.0.7");
  EXPECT_EQ(run.node("Title/inst/text")->text()->text, "Find the way out.");
  EXPECT_GE(g.Score, 5000);
  EXPECT_LT(g.Score, 15000);
  EXPECT_EQ(run.world->cursor_picture(), run.world->assets().picture("pointer"));
  EXPECT_EQ(run.world->cursor_hotspot(), (Vec2{4, 2}));
  // The arrival box and the template share one of the six box pictures.
  const Picture* box = run.node("Box")->sprite()->picture;
  EXPECT_NE(box, nullptr);
  EXPECT_EQ(run.node("templates/iBox")->sprite()->picture, box);
}

TEST(Startup, ASecondStartLoadsTheSaveAndOffersResume) {
  DataFolder data;
  {
    GameRun first(data.path);
    first.global().obj_arr[7] = true;
    first.global().inv_arr.push_back(7);
    first.global().SaveGame();
  }
  GameRun run(data.path);
  EXPECT_TRUE(run.logged("load game"));
  EXPECT_TRUE(run.global().resume);
  EXPECT_TRUE(run.global().obj_arr[7]);
  EXPECT_EQ(run.global().inv_arr, (std::vector<int>{0, 0, 0, 0, 7}));
  EXPECT_TRUE(run.active("Title/Play_Page/Resume"));
}

TEST(Startup, EverySixBoxPicturesCanComeUp) {
  std::set<std::string> seen;
  for (std::uint32_t seed = 1; seed <= 60 && seen.size() < 6; ++seed) {
    DataFolder data;
    GameRun run(data.path, "rooms", seed);
    seen.insert(run.node("Box")->sprite()->picture->name);
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST(Startup, ASaveThatIsNotOneIsMovedAsideAndTheGameStartsFresh) {
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},
      {0x00, 0x01, 0x00},
      std::vector<std::uint8_t>(4096, 0xff),
  };
  for (const auto& bytes : bad) {
    DataFolder data;
    FolderStorage(data.path).write("hollow_lodge_run.txt", bytes);
    GameRun run(data.path);
    bool error = false;
    for (auto& l : run.log.lines())
      error |= l.level == LogLevel::error && l.text.find("moved aside") != std::string::npos;
    EXPECT_TRUE(error);
    EXPECT_EQ(run.storage.read("hollow_lodge_run.txt.bad"), bytes);
    EXPECT_FALSE(run.global().resume);
    EXPECT_FALSE(run.active("Title/Play_Page/Resume"));
    EXPECT_EQ(saved(run), SaveData{});
  }
}

TEST(Startup, AnEarlierFileMovedAsideIsKept) {
  DataFolder data;
  FolderStorage(data.path).write("hollow_lodge_run.txt", {1, 2, 3});
  { GameRun first(data.path); }
  FolderStorage(data.path).write("hollow_lodge_run.txt", {4, 5});
  GameRun run(data.path);
  EXPECT_EQ(run.storage.read("hollow_lodge_run.txt.bad"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(run.storage.read("hollow_lodge_run.txt.bad2"), (std::vector<std::uint8_t>{4, 5}));
}

TEST(Startup, TwoSavesInARowGiveTheSameBytes) {
  DataFolder data;
  GameRun run(data.path);
  auto first = run.storage.read("hollow_lodge_run.txt");
  run.global().SaveGame();
  EXPECT_EQ(run.storage.read("hollow_lodge_run.txt"), first);
}

TEST(Startup, ZoomCloseShowsOnlyWhileAViewIsOpen) {
  DataFolder data;
  GameRun run(data.path);
  EXPECT_FALSE(run.active("zoom_container/zoom_close"));
  run.global().zoom = true;
  run.frames(1);
  EXPECT_TRUE(run.active("zoom_container/zoom_close"));
  EXPECT_EQ(run.node("zoom_container/zoom_close")->local_scale(), (Vec3{100, 100, 1}));
  run.global().zoom = false;
  run.global().inner_open = true;
  run.frames(1);
  EXPECT_TRUE(run.active("zoom_container/zoom_close"));
  run.global().inner_open = false;
  run.frames(1);
  EXPECT_FALSE(run.active("zoom_container/zoom_close"));
}

TEST(Startup, EachBuildSetsUpItsOwnFurniture) {
  struct Case {
    BuildKind build;
    bool web_logo, android_link, banner;
  };
  const Case cases[] = {{BuildKind::other, true, true, false},
                        {BuildKind::web, true, true, true},
                        {BuildKind::phone, false, false, false}};
  for (const Case& c : cases) {
    DataFolder data;
    GameRun run(data.path, "rooms", 1, c.build);
    run.tap("Title/Play_Page/NewGame");
    run.tap("Title/inst/Play");
    EXPECT_EQ(run.active("inventory/Web_logo"), c.web_logo);
    EXPECT_EQ(run.active("inventory/Android_link"), c.android_link);
    EXPECT_EQ(run.node("Title/Android_Title Banner")->active_self(), c.banner);
    // The back key asks before quitting on the phone only; elsewhere nothing shows.
    run.world->press_back();
    run.frames(1);
    EXPECT_TRUE(run.active("Bg1"));
  }
}

TEST(Startup, ConditionCheckCountsConsecutiveHitFlags) {
  DataFolder data;
  GameRun run(data.path);
  Global& g = run.global();
  g.hit_arr[5] = g.hit_arr[6] = true;
  EXPECT_FALSE(g.condition_check(5, 3));
  g.hit_arr[7] = true;
  EXPECT_TRUE(g.condition_check(5, 3));
  EXPECT_TRUE(g.condition_check(5, 0));
  EXPECT_TRUE(g.condition_check(200, 0));
  EXPECT_FALSE(g.condition_check(103, 3));  // runs past 104: a content error, not a crash
}

TEST(Startup, TestingDisableHidesTheTestButtonAndOverlay) {
  DataFolder data;
  GameRun run(data.path);
  run.tap("Title/Test_Btn");
  EXPECT_FALSE(run.global().testing);
  EXPECT_FALSE(run.active("Title/Test_Btn"));
  EXPECT_FALSE(run.active("testing_mc"));
}

TEST(Startup, ABehaviourThatNeedsTheControllerSaysOnceThatItFindsNone) {
  DataFolder data;
  GameRun run(data.path, "no_controller");
  run.press("Door2");  // the door asks again on a press
  for (const char* line : {"Door2: Door_script finds no Global on the root",
                           "board3: HitScript finds no Global on the root",
                           "obj4: Object_Collect finds no Global on the root",
                           "lists: Container_Zoom finds no Global on the root",
                           "Menu: Menu_Script finds no Global on the root",
                           "Title: Title finds no Global on the root"})
    EXPECT_EQ(run.count(line), std::string_view(line).starts_with("Door2") ? 2u : 1u) << line;
}

}  // namespace
}  // namespace lodge
