// libFuzzer entry: every input goes to lodge::fuzz::script_parser.
#include "targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lodge::fuzz::script_parser(data, size);
  return 0;
}
