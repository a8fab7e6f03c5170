#include "engine/tween.hpp"

namespace lodge {

void Tweens::update(float) {}

}  // namespace lodge
