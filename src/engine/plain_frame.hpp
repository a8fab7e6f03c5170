#pragma once

// A frame of four thin lines round a box, drawn with a picture of no file (which every renderer
// fills with its sprite's colour): the outlines the game draws over the scene's own art, such as
// the hotspot hint and the held puzzle piece.

#include <string>

#include "engine/math.hpp"

namespace lodge {

class Node;
class World;
struct Picture;

// The one-unit picture of no file the frames are made of.
const Picture* plain_picture(World& w);

// A new node `name` under `parent` holding the frame's four lines, the box and the lines'
// thickness given in `parent`'s local units; the lines are drawn in `colour` at `order`.
Node& plain_frame(World& w, Node& parent, std::string name, Vec2 centre, Vec2 size, Vec2 line,
                  Color colour, int order);

}  // namespace lodge
