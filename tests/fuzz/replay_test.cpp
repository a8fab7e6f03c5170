// Every input a fuzzer ever found a fault with stays here, replayed by the normal tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "targets.hpp"

namespace lodge::fuzz {
namespace {

namespace fs = std::filesystem;

void replay(const char* target, void (*run)(const std::uint8_t*, std::size_t)) {
  fs::path dir = fs::path(LODGE_FUZZ_DIR) / "regressions" / target;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().string());
    run(bytes.data(), bytes.size());
  }
}

TEST(FuzzRegressions, SaveReader) {
  replay("save_reader", save_reader);
}
TEST(FuzzRegressions, SceneLoader) {
  replay("scene_loader", scene_loader);
}
TEST(FuzzRegressions, ScriptParser) {
  replay("script_parser", script_parser);
}
TEST(FuzzRegressions, IconDecoder) {
  replay("icon_decoder", icon_decoder);
}

}  // namespace
}  // namespace lodge::fuzz
