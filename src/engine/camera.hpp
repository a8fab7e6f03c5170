#pragma once

#include "engine/math.hpp"

namespace lodge {

// The orthographic main camera. Screen pixels count from the top-left corner of the
// reference resolution, y downwards; world units have y upwards.
struct Camera {
  Vec2 position;
  float size = 3.6f;  // half the view's height in world units
  int width = 1280, height = 720;

  float units_per_pixel() const { return 2 * size / static_cast<float>(height); }
  Vec3 screen_to_world(Vec2 px) const {
    float u = units_per_pixel();
    return {position.x + (px.x - static_cast<float>(width) * 0.5f) * u,
            position.y + (static_cast<float>(height) * 0.5f - px.y) * u, 0};
  }
  Vec2 world_to_screen(Vec3 w) const {
    float u = units_per_pixel();
    return {(w.x - position.x) / u + static_cast<float>(width) * 0.5f,
            static_cast<float>(height) * 0.5f - (w.y - position.y) / u};
  }
};

}  // namespace lodge
