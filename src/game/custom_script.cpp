#include "game/custom_script.hpp"

#include "engine/world.hpp"

namespace lodge {

const Picture* Custom_Script::box_sprite(int k) const {
  const Picture* all[] = {box_sprite1, box_sprite2, box_sprite3,
                          box_sprite4, box_sprite5, box_sprite6};
  return k >= 1 && k <= 6 ? all[k - 1] : nullptr;
}

void Custom_Script::set_cursor(std::size_t index) const {
  if (index < cursor_arr.size()) world().set_cursor(cursor_arr[index], hotSpot);
}

}  // namespace lodge
