#include "rooms/zoom_touch.hpp"

#include "engine/world.hpp"
#include "game/custom_script.hpp"
#include "game/global.hpp"
#include "items/item_support.hpp"
#include "rooms/view_rules.hpp"

namespace lodge {

namespace {

void disable_collider(Node& n) {
  if (BoxCollider* c = n.collider()) c->set_enabled(false);
}

}  // namespace

void Zoom_Touch::describe(Fields& f) {
  f.add("zoom_num", zoom_num).add("seen_true", seen_true);
  f.add("zoom_end_conditions", zoom_end_conditions).add("solved_zoom", solved_zoom);
  f.add("char_scale", char_scale).add("hide_show_time", hide_show_time);
  f.add("quick_object_show", quick_object_show);
  f.add("hide_arr", hide_arr).add("show_arr", show_arr);
  f.operation("condition_fun", &Zoom_Touch::condition_fun);
  f.operation("hide_show_fun", &Zoom_Touch::hide_show_fun);
  f.operation("hide_show_time_fun", &Zoom_Touch::hide_show_time_fun);
  f.operation("game_complete_fun", &Zoom_Touch::game_complete_fun);
  f.operation("congrts_page", &Zoom_Touch::congrts_page);
}

std::string Zoom_Touch::check() const {
  return content::name_number_problem(node(), zoom_num, "zoom_num");
}

Zoom_Touch::Shared& Zoom_Touch::shared() const {
  return world().shared<Shared>();
}

bool Zoom_Touch::number_known(const Global& g) {
  return rooms::resolve_number(node(), zoom_num) &&
         content::flag_index_ok(node(), g.code_arr, zoom_num, "zoom number");
}

Global* Zoom_Touch::global() const {
  return Global::need(*this);
}

void Zoom_Touch::set_cursor(std::size_t index) const {
  Global* g = Global::of(*this);
  if (g && g->Custom_Script) g->Custom_Script->set_cursor(index);
}

// --- the hotspot ------------------------------------------------------------------------------

void Zoom_Touch::start() {
  Global* g = global();
  if (!g || !number_known(*g)) return;
  if (g->code_arr[static_cast<std::size_t>(zoom_num)]) {
    rooms::set_child_active(node(), "panel", false);
    rooms::set_child_active(node(), "object", true);
    disable_collider(node());
    rooms::apply_lists(hide_arr, show_arr);
    return;
  }
  rooms::set_child_active(node(), "panel", true);
  rooms::set_child_active(node(), "object", false);
  if (!node().collider()) node().add_collider();
}

void Zoom_Touch::on_pointer_enter() {
  Global* g = Global::of(*this);
  if (g && !g->menu_open) set_cursor(1);
}

void Zoom_Touch::on_pointer_exit() {
  Global* g = Global::of(*this);
  if (g && !g->menu_open) set_cursor(0);
}

void Zoom_Touch::on_pointer_up() {
  Global* g = global();
  if (!g || g->menu_open) return;
  g->SaveGame();
  if (!number_known(*g)) return;
  if (!g->mouse_enabled || g->code_arr[static_cast<std::size_t>(zoom_num)]) return;
  if (!seen_true.empty() && !rooms::mark_clues_seen(*g, node(), seen_true)) return;
  solved_zoom = false;
  condition_fun();
  if (solved_zoom) return;  // switched off instead of opening

  // Everything the view needs is found first: a scene that lacks a node ends the release
  // here, with one error line and the room still shown.
  rooms::ViewSwitch view(*g);
  view.canvas("Menu", false).canvas("Bg" + std::to_string(g->current_bg), false);
  view.canvas("inventory/left_arw", false).canvas("inventory/right_arw", false);
  Node* backdrop = view.zoom_container("bg", true).last();
  view.zoom_container("zoom_close", true).zoom_container("zoom" + std::to_string(zoom_num), true);
  if (!view.found()) return;

  g->current_zoom = zoom_num;
  g->zoom = true;
  shared().current_zoom_mc = &node();
  world().log().info("zoom_num" + std::to_string(zoom_num));
  set_cursor(0);
  view.apply();
  scale_backdrop(*g, *backdrop);
}

void Zoom_Touch::scale_backdrop(Global& g, Node& bg) {
  const float ss = g.ss_scale;
  if (g.build() != BuildKind::phone) {
    bg.set_local_scale({ss * 100, ss * 100, ss * 100});
    return;
  }
  // The phone's screen shape is known only once a view is up, so the width is fixed then.
  Shared& s = shared();
  const bool first = s.zoombg_scaleX == 0;
  if (first) s.zoombg_scaleX = bg.local_scale().x * 100.0f / (g.screen_fit * 100.0f);
  const Vec3 scale{s.zoombg_scaleX * ss, ss * 100, ss * 100};
  bg.set_local_scale(scale);
  if (first)
    world().log().info("...." + rooms::float_text(scale.x) + "..." +
                       rooms::float_text(s.zoombg_scaleX) + "...." + rooms::float_text(ss));
}

void Zoom_Touch::condition_fun() {
  solved_zoom = false;
  if (zoom_end_conditions.empty() || zoom_end_conditions == "0") return;
  Global* g = global();
  if (!g || !g->conditions_hold(zoom_end_conditions)) return;
  world().log().info("disabledd");
  solved_zoom = true;
  disable_collider(node());
}

// --- a solve, on the Zoom_Touch that Global holds -----------------------------------------------

void Zoom_Touch::hide_show_fun() {
  Global* g = global();
  if (!g) return;
  if (!close_view(*g, g->current_zoom)) return;
  Node* hot = shared().current_zoom_mc.get();
  if (!hot) {
    world().log().error(node().path() + ": hide_show_fun: no hotspot has opened a zoom view");
    return;
  }
  show_solved(*g, *hot);
}

bool Zoom_Touch::puzzle_solved(int zoom, Node* hotspot) {
  Global* g = global();
  if (!g) return false;
  // The player may have closed the view, or opened another, since the solve: only the view
  // the puzzle was solved in is closed, and only its own hotspot takes the solved look.
  const bool still_open = g->zoom && !g->inner_open && g->current_zoom == zoom &&
                          shared().current_zoom_mc.get() == hotspot;
  const bool closed = still_open && close_view(*g, zoom);
  if (!hotspot) {
    world().log().error(node().path() + ": the solved puzzle's hotspot is gone");
    return closed;
  }
  show_solved(*g, *hotspot);
  return closed;
}

bool Zoom_Touch::close_view(Global& g, int zoom) {
  rooms::ViewSwitch view(g);
  view.canvas("Menu", true).zoom_container("bg", false).zoom_container("zoom_close", false);
  view.zoom_container("zoom" + std::to_string(zoom), false);
  // The room's activation step brings the arrows back.
  view.canvas("Bg" + std::to_string(g.current_bg), true);
  return view.apply();
}

void Zoom_Touch::show_solved(Global& g, Node& hot) {
  g.open_eff_fun(hot);
  disable_collider(hot);
  if (Node* panel = hot.child("panel"))
    if (!items::play_clip(*panel)) panel->set_active(false);
  if (char_scale != 0) invoke(&Zoom_Touch::game_complete_fun, 3.0f);
  NodeRef solved = &hot;
  invoke_fn([this, solved] { solved_look(solved.get()); }, hide_show_time);
  if (quick_object_show) rooms::set_child_active(hot, "object", true);
}

void Zoom_Touch::hide_show_time_fun() {
  solved_look(shared().current_zoom_mc.get());
}

void Zoom_Touch::solved_look(Node* hot) {
  if (!hot) {
    world().log().error(node().path() + ": hide_show_time_fun: no current hotspot");
    return;
  }
  rooms::set_child_active(*hot, "object", true);
  if (const Zoom_Touch* solved = hot->get<Zoom_Touch>())
    rooms::apply_lists(solved->hide_arr, solved->show_arr);
}

// --- the end sequence ---------------------------------------------------------------------------

// The end of the game must come: a piece of the animation that the scene lacks is logged and
// left out, and the completion screen still shows.
void Zoom_Touch::game_complete_fun() {
  Global* g = global();
  if (!g) return;
  g->Play_Sound("Gameover_snd");
  Node* hot = shared().current_zoom_mc.get();
  if (!hot)
    world().log().error(node().path() + ": game_complete_fun: no hotspot has opened a zoom view");
  Tweens& tw = world().tweens();
  if (Node* complete = g->root_find("complete")) {
    const Vec3 home = complete->local_position();
    complete->set_active(true);
    if (hot) complete->set_position(hot->position());
    complete->set_local_scale({0, 0, 0});
    tw.local_move(*complete, {home.x, home.y, 0}, 1.0f);
    tw.scale(*complete, {100, 100, 100}, 1.0f);
  }
  if (hot) {
    if (Node* figure = hot->child("char")) {
      figure->set_active(true);
      tw.scale(*figure, {char_scale, char_scale, char_scale}, 0.5f);
    } else {
      world().log().error(hot->path() + ": the end sequence needs a child \"char\"");
    }
  }
  invoke(&Zoom_Touch::congrts_page, 2.0f);
}

void Zoom_Touch::congrts_page() {
  if (Global* g = global()) g->show_completion_screen();
}

}  // namespace lodge
