// libFuzzer entry: every input goes to lodge::fuzz::icon_decoder.
#include "targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lodge::fuzz::icon_decoder(data, size);
  return 0;
}
