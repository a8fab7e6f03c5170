// A save that cannot be written is shown to the player, keeps the last save, and stops nothing;
// something other than a file where the save belongs is moved aside at start.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/save_data.hpp"
#include "game_harness.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::GameRun;

constexpr const char* kSave = "hollow_lodge_run.txt";

bool logged(GameRun& run, const std::string& part) {
  for (auto& l : run.log.lines())
    if (l.level == LogLevel::error && l.text.find(part) != std::string::npos) return true;
  return false;
}

std::string notice_text(GameRun& run) {
  Node* t = run.node("save_notice/text");
  return t && t->text() ? t->text()->text : "";
}

TEST(SaveFailure, AFullDiskShowsANoticeKeepsTheLastSaveAndTheGameGoesOn) {
  DataFolder data;
  GameRun run(data.path);
  run.global().seen_arr[3] = true;
  run.global().SaveGame();
  const auto before = run.storage.read(kSave);
  ASSERT_TRUE(before);
  EXPECT_FALSE(run.node("save_notice"));  // nothing shows while saves work

  run.storage.full = true;
  run.global().seen_arr[4] = true;
  run.global().SaveGame();
  EXPECT_TRUE(logged(run, "SaveGame: could not write hollow_lodge_run.txt in " +
                              data.path.string() + "; the previous save is kept"));
  EXPECT_TRUE(run.active("save_notice"));
  EXPECT_NE(notice_text(run).find("could not be saved"), std::string::npos);
  EXPECT_NE(notice_text(run).find("the last save is kept"), std::string::npos);
  EXPECT_EQ(run.storage.read(kSave), before);

  // The game goes on under it: the title still answers.
  run.tap("Title/Play_Page/NewGame");
  EXPECT_TRUE(run.active("Title/inst"));
  // A further failure keeps the notice up; it goes once saves have stopped failing a while.
  run.wait(4);
  run.global().SaveGame();
  run.wait(4);
  EXPECT_TRUE(run.active("save_notice"));
  run.storage.full = false;
  run.wait(3);
  EXPECT_FALSE(run.active("save_notice"));
}

TEST(SaveFailure, WithNoEarlierSaveNoneIsClaimedKept) {
  DataFolder data;
  GameRun run(data.path);
  ASSERT_TRUE(run.storage.remove(kSave));
  run.storage.full = true;
  run.global().SaveGame();
  EXPECT_TRUE(logged(run, "; there is no earlier save"));
  EXPECT_FALSE(logged(run, "the previous save is kept"));
  EXPECT_EQ(notice_text(run).find("the last save is kept"), std::string::npos);
  EXPECT_TRUE(run.active("save_notice"));
}

TEST(SaveFailure, AFolderWhereTheSaveBelongsIsMovedAsideAtStart) {
  DataFolder data;
  std::filesystem::create_directories(data.path / kSave / "inside");
  GameRun run(data.path);
  EXPECT_TRUE(logged(run, "LoadGame: hollow_lodge_run.txt in " + data.path.string() +
                              " is a folder, not a save file; moved aside to "
                              "hollow_lodge_run.txt.bad"));
  EXPECT_TRUE(std::filesystem::is_directory(data.path / "hollow_lodge_run.txt.bad" / "inside"));
  // The fresh game's save is written where the folder stood.
  EXPECT_TRUE(run.storage.exists(kSave));
  EXPECT_FALSE(logged(run, "SaveGame"));
  EXPECT_FALSE(run.global().resume);
}

}  // namespace
}  // namespace lodge
