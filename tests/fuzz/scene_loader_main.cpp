// libFuzzer entry: every input goes to lodge::fuzz::scene_loader.
#include "targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lodge::fuzz::scene_loader(data, size);
  return 0;
}
