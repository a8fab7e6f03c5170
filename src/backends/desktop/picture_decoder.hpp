#pragma once

// Pictures from outside the game (the more-games list's icons): bytes anyone may have written.
// They are decoded only as what the game promises, PNG or JPEG, told apart by their first
// bytes, by libpng and libjpeg-turbo, which are built and tested for hostile input. Every other
// format a general image library would guess at is refused unread. The size in the header is
// checked before a pixel is decoded, the decoders' own memory is capped, and a JPEG whose
// decoding runs past a time bound or through more scans than any real picture has is given
// up, so no download can hold the frame thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "backends/desktop/images.hpp"

namespace lodge {

struct DecodeLimits {
  int max_side = kMaxImageSide;
  std::chrono::milliseconds time{250};
  int max_scans = 100;  // a progressive JPEG has about ten
  long max_memory = 64L << 20;
};

std::optional<Image> decode_png_or_jpeg(std::span<const std::uint8_t> bytes,
                                        const DecodeLimits& limits = {});

}  // namespace lodge
