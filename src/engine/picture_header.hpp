#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace lodge {

// The width and height a PNG declares in its header (the first 24 bytes are enough); nothing
// when the bytes are not a PNG.
std::optional<std::pair<int, int>> png_picture_size(std::span<const std::uint8_t> bytes);
// The same for PNG or JPEG bytes, read from the header alone, before any decoding.
std::optional<std::pair<int, int>> encoded_picture_size(std::span<const std::uint8_t> bytes);

}  // namespace lodge
