#pragma once

// The scene tests/scenes/zoom: a room "Bg1" with zoom hotspots and doors, the zoom container,
// the banner "complete" and the two completion screens.

#include <string>
#include <vector>

#include "game/game_harness.hpp"
#include "game/save_data.hpp"
#include "rooms/door_script.hpp"
#include "rooms/zoom_touch.hpp"

namespace lodge::testing {

enum class Enter { new_game, resume, stay_on_title };

struct ZoomRun : GameRun {
  explicit ZoomRun(const DataFolder& d, Enter how = Enter::new_game,
                   BuildKind build = BuildKind::other)
      : GameRun(d.path, "zoom", 1, build) {
    if (how == Enter::new_game) {
      tap("Title/Play_Page/NewGame");
      tap("Title/inst/Play");
    } else if (how == Enter::resume) {
      tap("Title/Play_Page/Resume");
    }
    frames(1);
  }

  // Writes a save holding `data` in the folder, for the next run there to resume.
  static void save_file(const DataFolder& d, const SaveData& data) {
    FolderStorage(d.path).write("hollow_lodge_run.txt", encode_save(data));
  }

  void hover(std::string_view path) {
    world->pointer_move(screen_of(path));
    world->step();
  }
  void hover_away() {
    world->pointer_move(world->camera().world_to_screen({0, -3.4f, 0}));
    world->step();
  }
  // The collider a press at the node's place would reach, or none.
  Node* pick_at(std::string_view path) {
    Node* n = node(path);
    BoxCollider* c = n ? world->collider_at(n->position().xy()) : nullptr;
    return c ? &c->node() : nullptr;
  }

  Zoom_Touch& hotspot(std::string_view path) { return *node(path)->get<Zoom_Touch>(); }
  Door_script& door(std::string_view path) { return *node(path)->get<Door_script>(); }

  // What every puzzle does once solved: the flag and a save at once, then, 0.3 s
  // later in the game (at once here), open_fun on the Zoom_Touch Global holds.
  void solve_open_view() {
    Global& g = global();
    g.mouse_enabled = false;
    g.code_arr[static_cast<std::size_t>(g.current_zoom)] = true;
    g.SaveGame();
    g.Zoom_Touch->hide_show_fun();
    g.mouse_enabled = true;
    g.zoom = false;
  }

  SaveData saved() {
    auto d = decode_save(storage.read("hollow_lodge_run.txt").value_or(std::vector<uint8_t>{}));
    EXPECT_TRUE(d.ok());
    return d ? d.value() : SaveData{};
  }

  std::size_t errors() const {
    std::size_t n = 0;
    for (auto& l : log.lines())
      if (l.level == LogLevel::error) ++n;
    return n;
  }
  bool logged_containing(std::string_view part) const {
    for (auto& l : log.lines())
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace lodge::testing
