#include "items/property.hpp"

#include "engine/node.hpp"

namespace lodge {

void Property::describe(Fields& f) {
  f.add("val", val).add("pro", pro).add("pos", pos);
  f.add("scale", scale).add("position", position).add("sort_order", sort_order);
  f.add("id", id);
}

void Property::start() {
  // Only x and y are kept: a piece put back from this record lands at depth 0.
  scale = node().local_scale().xy();
  position = node().local_position().xy();
  if (Sprite* s = node().sprite()) sort_order = s->sorting_order;
}

}  // namespace lodge
