#pragma once

// A run of the items scene past the title, with the inventory and flags a test asks for.

#include <functional>
#include <string>
#include <vector>

#include "../game/game_harness.hpp"
#include "platform/storage.hpp"

namespace lodge::testing {

struct ItemRun : GameRun {
  using Prepare = std::function<void(Global&)>;

  // A new game standing in Bg1.
  explicit ItemRun(const DataFolder& d, BuildKind build = BuildKind::other)
      : GameRun(d.path, "items", 1, build) {
    tap("Title/Play_Page/NewGame");
    tap("Title/inst/Play");
    frames(1);
  }
  // A resumed game whose save was prepared by `prepare`, standing in Bg1.
  ItemRun(const DataFolder& d, const Prepare& prepare, BuildKind build = BuildKind::other)
      : GameRun(prepared(d, prepare).path, "items", 1, build) {
    tap("Title/Play_Page/Resume");
    frames(1);
  }
  static const DataFolder& prepared(const DataFolder& d, const Prepare& prepare) {
    GameRun first(d.path, "items");
    prepare(first.global());
    first.global().SaveGame();
    return d;
  }

  // The picture of the strip's box that shows object `n`, or null.
  Node* picture(int n) {
    Node* strip = node("inventory/Boxes");
    for (std::size_t i = 0; strip && i < strip->child_count(); ++i) {
      Node* box = strip->child(i);
      if (box->marked_for_destroy()) continue;
      if (Node* p = box->child(std::to_string(n)); p && p->active_self()) return p;
    }
    return nullptr;
  }
  void drag_item(int n, std::string_view target, int steps = 10) {
    Node* p = picture(n);
    Node* t = node(target);
    ASSERT_NE(p, nullptr) << "no box shows object " << n;
    ASSERT_NE(t, nullptr) << target;
    drag(*p, *t, steps);
  }
  // Presses where a tap on the node would land.
  void press_at(const Node& n) {
    world->pointer_down(world->camera().world_to_screen(world_of(n)));
    world->step();
  }
  // Lets the pointer go wherever it is.
  void release_here() {
    world->pointer_up(world->pointer_screen());
    world->step();
  }
  // Turns the room to background k, as an arrow would.
  void show_bg(int k) {
    node("Bg" + std::to_string(global().current_bg))->set_active(false);
    global().current_bg = k;
    node("Bg" + std::to_string(k))->set_active(true);
    frames(1);
  }
  // Opens zoom view k the way its hotspot does.
  void open_zoom(int k) {
    Global& g = global();
    g.zoom = true;
    g.current_zoom = k;
    node("Menu")->set_active(false);
    node("Bg" + std::to_string(g.current_bg))->set_active(false);
    node("inventory/left_arw")->set_active(false);
    node("inventory/right_arw")->set_active(false);
    node("zoom_container/bg")->set_active(true);
    node("zoom_container/zoom_close")->set_active(true);
    node("zoom_container/zoom" + std::to_string(k))->set_active(true);
    frames(1);
  }
  std::optional<SaveData> saved() {
    auto bytes = storage.read(global().save_file_name());
    if (!bytes) return std::nullopt;
    auto d = decode_save(*bytes);
    if (!d) return std::nullopt;
    return d.value();
  }
  bool saved_flag(std::vector<bool> SaveData::*array, int i) {
    auto d = saved();
    return d && static_cast<std::size_t>(i) < ((*d).*array).size() && ((*d).*array)[i];
  }
  int error_lines_naming(std::string_view part) const {
    int n = 0;
    for (auto& l : log.lines())
      if (l.level == LogLevel::error && l.text.find(part) != std::string::npos) ++n;
    return n;
  }
};

}  // namespace lodge::testing
