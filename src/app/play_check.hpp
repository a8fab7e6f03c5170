#pragma once

// The rules of play that `lodge check` proves on a loaded scene, beyond what loading proves:
// every node the game builds a path to from a number (zoom views, inner views, rooms from
// arrows and jump nodes, slots of hit targets, the pictures of an object in the strip) is
// there; every object a target, a removal or an inner view names is one a collectible gives;
// every condition string reads as the game reads it; a puzzle sits inside a zoom view, and
// the zoom views have their close button. Each problem names the node and the setting.
//
// What it cannot prove: that a scene can be finished (the order in which objects, clues and
// solves become reachable), that a picture shows what a clue says, or anything a scene's own
// `hide_arr`/`show_arr` lists do at run time.

#include <string>
#include <vector>

#include "engine/scene_loader.hpp"

namespace lodge {

class World;

// The problems of play in the world's scene, `file` naming it; none for a scene without the
// game's controller.
std::vector<SceneProblem> check_play_rules(World& world, const std::string& file);

}  // namespace lodge
