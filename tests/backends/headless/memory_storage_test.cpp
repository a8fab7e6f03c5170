// The data folder in memory answers as the folder on disk does: the game meets the same rules
// whichever a run has.

#include "backends/headless/memory_storage.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/headless_session.hpp"
#include "backends/common/folder_storage.hpp"

namespace lodge {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MemoryStorage, AnswersAsAFolderOnDiskDoes) {
  TempFolder dir("lodge-memory-storage");
  FolderStorage disk(dir.path());
  MemoryStorage memory;
  struct Step {
    const char* what;
    std::function<std::string(Storage&)> run;  // what the storage answered, as text
  };
  auto text = [](const std::optional<Bytes>& b) {
    return b ? "read " + std::string(b->begin(), b->end()) : std::string("no file");
  };
  const Bytes big(FolderStorage::kMaxFileBytes + 1, 'x');
  const Step steps[] = {
      {"a missing file", [&](Storage& s) { return text(s.read("save.txt")); }},
      {"a write",
       [&](Storage& s) {
         return std::to_string(s.write("save.txt", {'a', 'b'}));
       }},
      {"read back", [&](Storage& s) { return text(s.read("save.txt")); }},
      {"replaced whole",
       [&](Storage& s) {
         return std::to_string(s.write("save.txt", {'c'})) + text(s.read("save.txt"));
       }},
      {"an empty file",
       [&](Storage& s) {
         return std::to_string(s.write("empty.txt", {})) + text(s.read("empty.txt"));
       }},
      {"names that are not plain",
       [&](Storage& s) {
         std::string out;
         for (const char* name : {"", ".", "..", "a/b", "a\\\\b", "../save.txt"})
           out += std::to_string(s.write(name, {'x'})) + std::to_string(s.exists(name));
         return out + text(s.read("../save.txt"));
       }},
      {"a file larger than any save",
       [&](Storage& s) {
         return std::to_string(s.write("big.txt", big)) + text(s.read("big.txt"));
       }},
      {"renamed over another",
       [&](Storage& s) {
         return std::to_string(s.rename("save.txt", "empty.txt")) +
                std::to_string(s.exists("save.txt")) + text(s.read("empty.txt"));
       }},
      {"renaming a missing file", [&](Storage& s) { return std::to_string(s.rename("no", "x")); }},
      {"removed",
       [&](Storage& s) {
         return std::to_string(s.remove("empty.txt")) + std::to_string(s.remove("empty.txt")) +
                std::to_string(s.exists("empty.txt"));
       }},
  };
  for (const Step& step : steps) EXPECT_EQ(step.run(memory), step.run(disk)) << step.what;
}

}  // namespace
}  // namespace lodge
