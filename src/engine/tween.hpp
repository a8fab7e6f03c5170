#pragma once

namespace lodge {

class World;

// Runs the world's tweens; see the methods for what can be animated.
class Tweens {
 public:
  explicit Tweens(World& world) : world_(&world) {}
  void update(float dt);

 private:
  World* world_;
};

}  // namespace lodge
