#include "engine/picture_header.hpp"

#include <algorithm>

namespace lodge {

namespace {

unsigned be16(std::span<const std::uint8_t> b, std::size_t at) {
  return (static_cast<unsigned>(b[at]) << 8) | b[at + 1];
}

}  // namespace

std::optional<std::pair<int, int>> png_picture_size(std::span<const std::uint8_t> b) {
  static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  if (b.size() < 24 || !std::equal(sig, sig + 8, b.begin()) || b[12] != 'I' || b[13] != 'H' ||
      b[14] != 'D' || b[15] != 'R')
    return std::nullopt;
  auto be32 = [&](std::size_t at) {
    return static_cast<int>((be16(b, at) << 16) | be16(b, at + 2));
  };
  int w = be32(16), h = be32(20);
  if (w <= 0 || h <= 0) return std::nullopt;
  return std::pair{w, h};
}

std::optional<std::pair<int, int>> encoded_picture_size(std::span<const std::uint8_t> b) {
  if (auto png = png_picture_size(b)) return png;
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  // JPEG: walk the segments to the frame header (SOF0..SOF15 but DHT, JPG and DAC).
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return std::nullopt;
    std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;  // markers without a length
      continue;
    }
    std::size_t len = be16(b, at + 2);
    if (len < 2) return std::nullopt;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (at + 9 > b.size()) return std::nullopt;
      int h = static_cast<int>(be16(b, at + 5)), w = static_cast<int>(be16(b, at + 7));
      if (w <= 0 || h <= 0) return std::nullopt;
      return std::pair{w, h};
    }
    at += 2 + len;
  }
  return std::nullopt;
}

}  // namespace lodge
