#include "engine/picture_header.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace lodge {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes png(unsigned w, unsigned h) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (unsigned v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
  b.insert(b.end(), {8, 6, 0, 0, 0});
  return b;
}

Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes cut(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}

// SOI, then the segments given, then a frame header of w x h.
Bytes jpeg(const Bytes& before, unsigned w, unsigned h, std::uint8_t sof = 0xC0) {
  Bytes b = {0xFF, 0xD8};
  b.insert(b.end(), before.begin(), before.end());
  b.insert(b.end(),
           {0xFF, sof, 0, 17, 8, static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h),
            static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w), 3});
  return b;
}

// Downloaded icons are refused by their declared size before any decoding, so the header must
// be read right, and bytes that are no picture must give nothing rather than a size.
TEST(PictureHeader, SizesComeFromPngAndJpegHeadersAlone) {
  const Bytes app0 = {0xFF, 0xE0, 0, 4, 'J', 'F'};
  const Bytes dht = {0xFF, 0xC4, 0, 3, 0};  // a table, not a frame, despite its number
  struct Case {
    const char* what;
    Bytes bytes;
    std::optional<std::pair<int, int>> size;
  };
  const Case cases[] = {
      {"png", png(1280, 720), std::pair{1280, 720}},
      {"baseline jpeg", jpeg({}, 640, 480), std::pair{640, 480}},
      {"progressive jpeg after APP0 and a table", jpeg(cat(app0, dht), 96, 64, 0xC2),
       std::pair{96, 64}},
      {"fill bytes before a marker", jpeg({0xFF, 0xFF}, 10, 20), std::pair{10, 20}},
      {"png of width 0", png(0, 5), std::nullopt},
      {"png cut short", cut(png(3, 3), 20), std::nullopt},
      {"jpeg of height 0", jpeg({}, 5, 0), std::nullopt},
      {"jpeg cut inside its frame header", Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8}, std::nullopt},
      {"jpeg whose segment has no marker", Bytes{0xFF, 0xD8, 0x00, 0xC0, 0, 17}, std::nullopt},
      {"a segment length below two", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 1, 0, 0}, std::nullopt},
      {"text", Bytes{'<', 'h', 't', 'm', 'l', '>'}, std::nullopt},
      {"nothing", Bytes{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(encoded_picture_size(c.bytes), c.size) << c.what;
  // The scene loader reads PNGs only: a JPEG scene picture is no picture to it.
  EXPECT_EQ(png_picture_size(png(7, 9)), (std::pair{7, 9}));
  EXPECT_EQ(png_picture_size(jpeg({}, 7, 9)), std::nullopt);
}

}  // namespace
}  // namespace lodge
