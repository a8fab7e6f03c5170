#pragma once

// What each fuzz target does with one input. The libFuzzer programs call these, and the normal
// tests replay every input a fuzzer ever found (tests/fuzz/regressions/<target>/) through them.

#include <cstddef>
#include <cstdint>

namespace lodge::fuzz {

// Bytes as a save file: decoded with bounds; a decoded save must encode and decode to itself.
void save_reader(const std::uint8_t* data, std::size_t size);
// Text as a scene file: loaded with every behaviour of the game, then run for a few frames.
void scene_loader(const std::uint8_t* data, std::size_t size);
// Text as a script: parsed with every command of `lodge run`.
void script_parser(const std::uint8_t* data, std::size_t size);
// Bytes as a downloaded icon: decoded as PNG or JPEG with the completion screen's bounds; a
// picture that decodes holds exactly its pixels.
void icon_decoder(const std::uint8_t* data, std::size_t size);

}  // namespace lodge::fuzz
