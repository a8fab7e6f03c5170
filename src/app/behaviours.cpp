#include "app/behaviours.hpp"

#include "ads/banner_script.hpp"
#include "ads/emp_script.hpp"
#include "ads/game_manager.hpp"
#include "engine/builtins.hpp"
#include "game/custom_script.hpp"
#include "game/global.hpp"
#include "items/box_add.hpp"
#include "items/hit_script.hpp"
#include "items/inventory_script.hpp"
#include "items/object_collect.hpp"
#include "items/property.hpp"
#include "items/strip_arrow.hpp"
#include "puzzles/count_equal_swap.hpp"
#include "puzzles/count_puzzle.hpp"
#include "puzzles/empty_puzzle.hpp"
#include "puzzles/find_same.hpp"
#include "puzzles/move_puzzle1.hpp"
#include "puzzles/move_puzzle_swap.hpp"
#include "puzzles/number_lock.hpp"
#include "puzzles/rot_puzzle.hpp"
#include "puzzles/swap_empty.hpp"
#include "puzzles/swap_puzzle.hpp"
#include "rooms/bg_enter.hpp"
#include "rooms/click_fun.hpp"
#include "rooms/container_zoom.hpp"
#include "rooms/door_script.hpp"
#include "rooms/locked_tap.hpp"
#include "rooms/zoom_touch.hpp"
#include "screens/act_card.hpp"
#include "screens/android_complete.hpp"
#include "screens/audio_manager.hpp"
#include "screens/game_complete.hpp"
#include "screens/menu_script.hpp"
#include "screens/my_screenshot.hpp"
#include "screens/title.hpp"

namespace lodge {

void register_behaviours(BehaviourRegistry& r) {
  register_builtin_behaviours(r);
  r.add<Global>();
  r.add<Custom_Script>();
  r.add<EMP_Script>();
  r.add<Banner_Script>();
  r.add<GameManager>();
  r.add<AudioManager>();
  r.add<Title>();
  r.add<Menu_Script>();
  r.add<Act_Card>();
  r.add<GameComplete>();
  r.add<AndroidComplete>();
  r.add<MyScreenShot>();
  r.add<SimpleRectangle>();
  r.add<Bg_Enter>();
  r.add<Bgmove>();
  r.add<Click_fun>();
  r.add<Zoom_Touch>();
  r.add<Container_Zoom>();
  r.add<Door_script>();
  r.add<Locked_Tap>();
  r.add<Look_Tap>();
  r.add<Strip_Arrow>();
  r.add<box_add>();
  r.add<Object_Collect>();
  r.add<Property>();
  r.add<Inventory_Script>();
  r.add<HitScript>();
  r.add<Swap_Puzzle1>();
  r.add<Swap_Puzzle2>();
  r.add<Swap_Puzzle3>();
  r.add<Swap_Puzzle4>();
  r.add<Swap_Puzzle_No_crop>();
  r.add<Count_Equal_Swap>();
  r.add<FindSame>();
  r.add<count_puzzle>();
  r.add<NumberLock>();
  r.add<rot_puzzle>();
  r.add<Move_Puzzle_Swap>();
  r.add<move_puzzle1>();
  r.add<empty1>();
  r.add<empty2>();
  r.add<empty3>();
  r.add<swap_empty1>();
  r.add<swap_empty2>();
  r.add<swap_empty3>();
}

}  // namespace lodge
