#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace lodge {

// The world's one source of chance, so a seeded run replays exactly.
class Random {
 public:
  explicit Random(std::uint32_t seed = 5489u) : engine_(seed) {}
  void seed(std::uint32_t s) { engine_.seed(s); }

  // Whole number in [min, max_exclusive); min when the range is empty.
  //
  // Both draws are written out rather than left to the standard distributions, whose results
  // differ between standard libraries (the web build's is not the desktop's): a seeded run, and
  // every script that checks what chance chose, must replay the same on every build. They are
  // the draws GCC's library makes, so the desktop's sequences are the ones they always were.
  int range(int min, int max_exclusive) {
    if (max_exclusive <= min) return min;
    const auto span = static_cast<std::uint32_t>(static_cast<std::uint32_t>(max_exclusive) -
                                                 static_cast<std::uint32_t>(min));
    if (span == 0) return static_cast<int>(static_cast<std::uint32_t>(min) + next());  // all ints
    // A 32-bit draw times the span: the high half is the number, and draws whose low half
    // falls short of the threshold are drawn again, so every number is equally likely.
    std::uint64_t product = std::uint64_t{next()} * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
      const std::uint32_t threshold = (0u - span) % span;
      while (low < threshold) {
        product = std::uint64_t{next()} * span;
        low = static_cast<std::uint32_t>(product);
      }
    }
    return static_cast<int>(static_cast<std::uint32_t>(min) +
                            static_cast<std::uint32_t>(product >> 32));
  }
  // Real number from min to max.
  float range(float min, float max) {
    if (max <= min) return min;
    float unit = static_cast<float>(next()) / 4294967296.0f;
    if (unit >= 1.0f) unit = std::nextafter(1.0f, 0.0f);  // a draw that rounded up to 1
    return unit * (max - min) + min;
  }
  float value() { return range(0.0f, 1.0f); }

 private:
  std::uint32_t next() { return static_cast<std::uint32_t>(engine_()); }
  std::mt19937 engine_;
};

}  // namespace lodge
