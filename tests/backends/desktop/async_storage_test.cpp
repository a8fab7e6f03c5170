#include <gtest/gtest.h>

#include "app/headless_session.hpp"
#include "backends/common/folder_storage.hpp"
#include "backends/common/memory_log.hpp"
#include "backends/desktop/async_storage.hpp"

namespace lodge {
namespace {

std::vector<std::uint8_t> bytes_of(int i) {
  return std::vector<std::uint8_t>(700 + static_cast<std::size_t>(i % 300),
                                   static_cast<std::uint8_t>(i));
}

TEST(AsyncStorage, TheNewestSaveIsReadAtOnceAndOnDiskAfterTheFlush) {
  TempFolder dir("lodge-async");
  FolderStorage disk(dir.path());
  MemoryLog log;
  {
    AsyncStorage storage(disk, &log);
    for (int i = 0; i < 500; ++i) {
      ASSERT_TRUE(storage.write("save.txt", bytes_of(i)));
      ASSERT_EQ(storage.read("save.txt"), bytes_of(i)) << i;
      ASSERT_TRUE(storage.exists("save.txt"));
    }
    storage.flush();
    EXPECT_EQ(disk.read("save.txt"), bytes_of(499));
    // A rename waits for the writes before it.
    storage.write("save.txt", bytes_of(7));
    EXPECT_TRUE(storage.rename("save.txt", "save.txt.bad"));
    EXPECT_EQ(disk.read("save.txt.bad"), bytes_of(7));
    EXPECT_FALSE(storage.exists("save.txt"));
    storage.write("save.txt", bytes_of(8));
  }
  // The end of the session writes what was still handed over.
  EXPECT_EQ(disk.read("save.txt"), bytes_of(8));
  EXPECT_TRUE(log.lines().empty());
}

// Storage that cannot write, as a full disk.
class FullDisk : public Storage {
 public:
  bool exists(std::string_view) const override { return false; }
  std::optional<std::vector<std::uint8_t>> read(std::string_view) const override { return {}; }
  bool write(std::string_view, const std::vector<std::uint8_t>&) override { return false; }
  bool remove(std::string_view) override { return false; }
  bool rename(std::string_view, std::string_view) override { return false; }
  std::string describe() const override { return "a full disk"; }
};

TEST(AsyncStorage, AWriteThatFailedIsReported) {
  FullDisk disk;
  MemoryLog log;
  {
    AsyncStorage storage(disk, &log);
    EXPECT_TRUE(storage.write("save.txt", bytes_of(1)));
    storage.flush();
    // The caller hears of the failure at its next write, so the game can tell the player.
    EXPECT_FALSE(storage.write("save.txt", bytes_of(2)));
  }
  // Nothing was ever written, so nothing earlier is claimed to be kept.
  EXPECT_GE(
      log.count(
          "storage: could not save save.txt in a full disk; there is no earlier file to keep"),
      1u);
}

}  // namespace
}  // namespace lodge
