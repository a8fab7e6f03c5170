#include "backends/desktop/picture_decoder.hpp"

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <cstddef>
#include <cstdio>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "engine/picture_header.hpp"

namespace lodge {

namespace {

bool is_png(std::span<const std::uint8_t> b) {
  static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  return b.size() >= 8 && std::equal(sig, sig + 8, b.begin());
}
bool is_jpeg(std::span<const std::uint8_t> b) {
  return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

bool fits(long w, long h, int max_side) {
  return w > 0 && h > 0 && w <= max_side && h <= max_side;
}

std::optional<Image> decode_png(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  if (!fits(png.width, png.height, limits.max_side)) {
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGBA;
  Image img;
  img.width = static_cast<int>(png.width);
  img.height = static_cast<int>(png.height);
  img.rgba.resize(PNG_IMAGE_SIZE(png));
  // Frees what it holds whether it succeeds or not.
  if (!png_image_finish_read(&png, nullptr, img.rgba.data(), 0, nullptr)) return std::nullopt;
  return img;
}

// libjpeg reports a fault by calling error_exit, which must not return: it jumps back to the
// decoding call, which gives the picture up.
struct JpegGuard {
  jpeg_error_mgr err;
  jpeg_progress_mgr progress;
  std::jmp_buf back;
  std::chrono::steady_clock::time_point deadline;
  int max_scans = 0;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegGuard*>(info->err)->back, 1);
}
void jpeg_quiet(j_common_ptr, int) {}
void jpeg_quiet_message(j_common_ptr) {}

void jpeg_check_progress(j_common_ptr info) {
  auto* guard = reinterpret_cast<JpegGuard*>(info->err);
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (d->input_scan_number > guard->max_scans || std::chrono::steady_clock::now() > guard->deadline)
    jpeg_fail(info);
}

std::optional<Image> decode_jpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  jpeg_decompress_struct info;
  JpegGuard guard;
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&guard.err);
  guard.err.error_exit = jpeg_fail;
  guard.err.emit_message = jpeg_quiet;
  guard.err.output_message = jpeg_quiet_message;
  guard.deadline = std::chrono::steady_clock::now() + limits.time;
  guard.max_scans = limits.max_scans;
  Image img;
  if (setjmp(guard.back)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = limits.max_memory;
  guard.progress.progress_monitor = jpeg_check_progress;
  info.progress = &guard.progress;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
      !fits(info.image_width, info.image_height, limits.max_side)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  img.width = static_cast<int>(info.output_width);
  img.height = static_cast<int>(info.output_height);
  img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = img.rgba.data() + static_cast<std::size_t>(info.output_scanline) * img.width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return img;
}

}  // namespace

std::optional<Image> decode_png_or_jpeg(std::span<const std::uint8_t> bytes,
                                        const DecodeLimits& limits) {
  if (is_png(bytes)) return decode_png(bytes, limits);
  if (is_jpeg(bytes)) return decode_jpeg(bytes, limits);
  return std::nullopt;
}

std::optional<Image> decode_image(std::span<const std::uint8_t> bytes, int max_side) {
  DecodeLimits limits;
  limits.max_side = std::min(max_side, kMaxImageSide);
  return decode_png_or_jpeg(bytes, limits);
}

std::optional<std::pair<int, int>> image_size(std::span<const std::uint8_t> bytes) {
  return encoded_picture_size(bytes);
}

}  // namespace lodge
