#include "engine/plain_frame.hpp"

#include "engine/world.hpp"

namespace lodge {

const Picture* plain_picture(World& w) {
  auto& table = w.assets().pictures;
  auto it = table.find("plain_frame_line");
  if (it != table.end()) return it->second.get();
  auto p = std::make_unique<Picture>();
  p->name = "plain_frame_line";
  p->width = p->height = 1;
  p->pixels_per_unit = 1;
  return (table["plain_frame_line"] = std::move(p)).get();
}

Node& plain_frame(World& w, Node& parent, std::string name, Vec2 centre, Vec2 size, Vec2 line,
                  Color colour, int order) {
  const Picture* pic = plain_picture(w);
  Node& group = w.create_node(std::move(name), &parent);
  auto edge = [&](float cx, float cy, float sx, float sy) {
    Node& e = w.create_node("line", &group);
    Sprite& s = e.add_sprite();
    s.picture = pic;
    s.sorting_order = order;
    s.color = colour;
    e.set_local_position({cx, cy, 0});
    e.set_local_scale({sx, sy, 1});
  };
  const float hx = size.x / 2, hy = size.y / 2;
  edge(centre.x, centre.y + hy - line.y / 2, size.x, line.y);
  edge(centre.x, centre.y - hy + line.y / 2, size.x, line.y);
  edge(centre.x - hx + line.x / 2, centre.y, line.x, size.y);
  edge(centre.x + hx - line.x / 2, centre.y, line.x, size.y);
  return group;
}

}  // namespace lodge
