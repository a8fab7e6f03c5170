// libFuzzer entry: every input goes to lodge::fuzz::save_reader.
#include "targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lodge::fuzz::save_reader(data, size);
  return 0;
}
