#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include <filesystem>
#include <fstream>

#include "backends/common/folder_storage.hpp"

namespace lodge {
namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path path;
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "lodge-storage-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Whatever stands where the save should be, reading it neither stalls, balloons nor throws.
TEST(FolderStorage, OnlySmallRegularFilesRead) {
  Folder f;
  ASSERT_FALSE(f.path.empty());
  FolderStorage storage(f.path);
  ASSERT_TRUE(storage.write("save.txt", {1, 2, 3}));
  EXPECT_EQ(storage.read("save.txt"), (std::vector<std::uint8_t>{1, 2, 3}));

  fs::create_directory(f.path / "dir.txt");
  fs::create_symlink("/dev/zero", f.path / "zero.txt");
  ASSERT_EQ(::mkfifo((f.path / "pipe.txt").c_str(), 0600), 0);
  {
    std::ofstream big(f.path / "big.txt", std::ios::binary);
    big.seekp(static_cast<std::streamoff>(FolderStorage::kMaxFileBytes));
    big.put('x');
  }
  for (const char* name : {"dir.txt", "zero.txt", "pipe.txt", "big.txt", "missing.txt"})
    EXPECT_EQ(storage.read(name), std::nullopt) << name;
  std::string why;
  EXPECT_EQ(read_regular_file(f.path / "big.txt", FolderStorage::kMaxFileBytes, &why),
            std::nullopt);
  EXPECT_EQ(why, "larger than any file of its kind");
  EXPECT_EQ(read_regular_file(f.path / "zero.txt", 1024, &why), std::nullopt);
  EXPECT_EQ(why, "not a regular file");
}

TEST(FolderStorage, ATemporaryFileLeftByAKilledWriteIsRemovedAtOpen) {
  Folder f;
  ASSERT_FALSE(f.path.empty());
  { std::ofstream(f.path / "save.txt") << "whole"; }
  { std::ofstream(f.path / "save.txt.tmp") << "half"; }
  FolderStorage storage(f.path);
  EXPECT_FALSE(fs::exists(f.path / "save.txt.tmp"));
  EXPECT_TRUE(storage.exists("save.txt"));
}

// A process killed at any moment of its saving leaves the old save or the new one, whole, and
// the next opening clears what it left half written.
TEST(FolderStorage, AKillAtAnyMomentLeavesAWholeSave) {
  Folder f;
  ASSERT_FALSE(f.path.empty());
  const std::vector<std::uint8_t> a(900, 0xA1), b(1100, 0xB2);
  ASSERT_TRUE(FolderStorage(f.path).write("save.txt", a));
  std::mt19937 rng(7);
  for (int kill = 0; kill < 200; ++kill) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FolderStorage s(f.path);
      for (int i = 0;; ++i) s.write("save.txt", i % 2 ? a : b);
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(rng));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    FolderStorage after(f.path);
    auto bytes = after.read("save.txt");
    ASSERT_TRUE(bytes) << "after kill " << kill;
    ASSERT_TRUE(*bytes == a || *bytes == b)
        << "after kill " << kill << ": " << bytes->size() << " bytes";
    ASSERT_FALSE(fs::exists(f.path / "save.txt.tmp")) << "after kill " << kill;
  }
}

}  // namespace
}  // namespace lodge
