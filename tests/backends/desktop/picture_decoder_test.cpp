// Downloaded icons: PNG and JPEG decode; anything else, and every hostile file a more-games list
// could name, is refused without a fault the sanitizers see.
#include "backends/desktop/picture_decoder.hpp"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lodge {
namespace {

std::vector<std::uint8_t> fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(LODGE_FIXTURES_DIR) / "icons" / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A w x h picture whose pixel (x, y) is (8x, 8y, 100, 255), encoded by stb's writers.
std::vector<std::uint8_t> encoded(const char* kind, int w, int h) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      p[0] = static_cast<std::uint8_t>(8 * x), p[1] = static_cast<std::uint8_t>(8 * y);
      p[2] = 100, p[3] = 255;
    }
  std::vector<std::uint8_t> out;
  auto sink = [](void* user, void* data, int size) {
    auto* o = static_cast<std::vector<std::uint8_t>*>(user);
    o->insert(o->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  };
  if (std::string(kind) == "png")
    stbi_write_png_to_func(sink, &out, w, h, 4, px.data(), w * 4);
  else
    stbi_write_jpg_to_func(sink, &out, w, h, 4, px.data(), 95);
  return out;
}

TEST(PictureDecoder, PngAndJpegDecodeToTheirPixels) {
  for (const char* kind : {"png", "jpg"}) {
    SCOPED_TRACE(kind);
    auto img = decode_png_or_jpeg(encoded(kind, 20, 12));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 20);
    EXPECT_EQ(img->height, 12);
    const std::uint8_t* p = img->pixel(10, 5);
    // A JPEG is lossy; a few steps off is still the same picture.
    EXPECT_NEAR(p[0], 80, 6);
    EXPECT_NEAR(p[1], 40, 6);
    EXPECT_NEAR(p[2], 100, 6);
    EXPECT_EQ(p[3], 255);
  }
}

TEST(PictureDecoder, RefusesWhatItMustNotDecode) {
  struct Case {
    std::string what;
    std::vector<std::uint8_t> bytes;
    DecodeLimits limits;
  };
  DecodeLimits small;
  small.max_side = 16;
  DecodeLimits no_time;
  no_time.time = std::chrono::milliseconds(-1);
  std::vector<std::uint8_t> cut = encoded("png", 20, 12);
  cut.resize(cut.size() / 2);
  const Case cases[] = {
      // The five files that once hung, overran or over-allocated the old decoder.
      {"an HDR picture", fixture("icon-hdr-hang.hdr"), {}},
      {"a Huffman table past its array", fixture("icon-jpeg-huffman-index.jpg"), {}},
      {"a PNG chunk of 880 MB", fixture("icon-png-chunk-880mb.png"), {}},
      {"a PSD picture", fixture("icon-psd-float-cast.psd"), {}},
      {"a PNM picture", fixture("icon-pnm-int-overflow.pnm"), {}},
      {"nothing", {}, {}},
      {"a PNG cut in half", cut, {}},
      {"a PNG wider than allowed", encoded("png", 20, 12), small},
      {"a JPEG wider than allowed", encoded("jpg", 20, 12), small},
      {"a JPEG past its time", encoded("jpg", 20, 12), no_time},
  };
  for (const Case& c : cases) EXPECT_FALSE(decode_png_or_jpeg(c.bytes, c.limits)) << c.what;
}

}  // namespace
}  // namespace lodge
