#include "rooms/container_zoom.hpp"

#include "engine/world.hpp"
#include "game/global.hpp"
#include "items/item_support.hpp"

namespace lodge {

void Container_Zoom::describe(Fields& f) {
  f.add("inner1", inner1).add("inner2", inner2).add("inner3", inner3).add("inner4", inner4);
  f.add("inner5", inner5).add("inner6", inner6).add("inner7", inner7).add("inner8", inner8);
  f.add("inner9", inner9).add("inner10", inner10);
}

const std::string& Container_Zoom::inner(int k) const {
  const std::string* all[kLists] = {&inner1, &inner2, &inner3, &inner4, &inner5,
                                    &inner6, &inner7, &inner8, &inner9, &inner10};
  static const std::string none;
  return k >= 1 && k <= kLists ? *all[k - 1] : none;
}

void Container_Zoom::start() {
  Global* g = Global::need(*this);
  if (!g) return;
  for (int k = 1; k <= kLists; ++k) {
    const std::string& text = inner(k);
    if (text.empty()) continue;
    std::vector<std::string>& list = g->inner(k);
    for (std::string& piece : content::split_commas(text)) list.push_back(std::move(piece));
  }
}

}  // namespace lodge
