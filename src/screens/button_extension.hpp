#pragma once

#include <functional>

#include "engine/builtins.hpp"
#include "engine/node.hpp"

namespace lodge::ButtonExtension {

// Makes a tap on `button` call `on_click(param)`, with `param` as it is now. The node becomes a
// button if it is not one yet; it needs a collider to be tapped.
template <class P>
void AddEventListener(Node& button, P param, std::function<void(P)> on_click) {
  Button* b = button.get<Button>();
  if (!b) b = &button.add<Button>();
  b->add_listener([param, on_click = std::move(on_click)] { on_click(param); });
}

}  // namespace lodge::ButtonExtension
