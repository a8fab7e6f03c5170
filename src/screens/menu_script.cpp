#include "screens/menu_script.hpp"

#include "ads/emp_script.hpp"
#include "engine/world.hpp"
#include "game/global.hpp"
#include "items/item_support.hpp"
#include "rooms/view_rules.hpp"

namespace lodge {

namespace {

constexpr float kSlideSeconds = 0.3f;
constexpr float kLockSeconds = 0.3f;
// How much of the walkthrough button shows where it has nothing to open.
constexpr float kUnavailableAlpha = 0.4f;

bool child_shown(const Node& n, std::string_view child) {
  const Node* c = n.child(child);
  return c && c->active_self();
}

void show(Node& n, std::string_view child, bool on) {
  if (Node* c = n.child(child)) c->set_active(on);
}

}  // namespace

void Menu_Script::describe(Fields& f) {
  f.operation("clk_enab_fun", &Menu_Script::clk_enab_fun);
  f.operation("menu_closed", &Menu_Script::menu_closed);
}

Menu_Script::Shared& Menu_Script::shared() const {
  return world().shared<Shared>();
}

void Menu_Script::start() {
  Global* g = Global::need(*this);
  // The walkthrough is an advert offer on a phone and a page on the web; anywhere else the
  // button only gives its press feedback, so it is drawn faded rather than looking dead.
  if (g && g->build() == BuildKind::other && node().name() == "Walkthrough")
    if (Sprite* sp = node().sprite()) sp->set_alpha(sp->alpha() * kUnavailableAlpha);
}

void Menu_Script::on_pointer_down() {
  Global* g = Global::of(*this);
  if (!g) return;
  world().log().info(std::string("click_fun") + items::bool_text(g->mouse_enabled));
  Shared& s = shared();
  if (s.clk_enab != 0 || !g->mouse_enabled) return;
  s.temp_scale = node().local_scale();
  s.clk_enab = 1;
  s.held_long = false;
  const int press = ++s.presses;
  if (node().name() == "setting_btn" && g->hotspot_hint) {
    // On a touch screen there is no H key: a long press on the settings button asks instead.
    invoke_fn(
        [this, press] {
          Shared& now = shared();
          World& w = world();
          Global* gl = Global::of(*this);
          if (!gl || now.presses != press || now.clk_enab != 1 || !w.pointer_held() ||
              w.pressed_node() != &node())
            return;
          now.held_long = true;
          gl->show_hint();
        },
        kLongPressSeconds);
  }
  if (node().name() == "Walkthrough") {
    const Vec3 t = s.temp_scale;
    world().tweens().scale(node(), {t.x * 0.9f, t.y * 0.9f, t.z}, 0.1f);
  }
}

void Menu_Script::on_pointer_up() {
  Global* g = Global::of(*this);
  Shared& s = shared();
  if (!g || s.clk_enab != 1 || !g->mouse_enabled) return;
  if (s.held_long) {
    // That press showed the hint; it does not also open or close the menu.
    s.held_long = false;
    s.clk_enab = 0;
    return;
  }
  const std::string& name = node().name();
  if (name == "Hint" && g->menu_open) {
    // The hint is asked for from the open menu; the menu goes out of the way of the outlines.
    g->Play_Sound("Clk_snd");
    if (Node* settings = node().parent() ? node().parent()->child("setting_btn") : nullptr)
      close_menu(*g, *settings);
  }
  if (name == "setting_btn") {
    g->Play_Sound("Clk_snd");
    Node* menu = g->canvas_need("Menu");
    if (child_shown(node(), "close")) {
      close_menu(*g, node());
    } else {
      g->menu_open = true;
      if (menu) world().tweens().local_move_x(*menu, kOpenX, kSlideSeconds);
      show(node(), "on", false);
      show(node(), "close", true);
      show_extras(true);
    }
  }
  if (!g->menu_open) {
    // The menu closed between this button's press and its release: the press is dropped,
    // and the latch with it, or no menu button would ever take a press again.
    s.clk_enab = 0;
    if (name == "Walkthrough") world().tweens().scale(node(), s.temp_scale, 0.1f);
    return;
  }
  g->mouse_enabled = false;
  if (name == "Walkthrough") {
    walkthrough(*g);
    world().tweens().scale(node(), s.temp_scale, 0.1f);
  } else if (name == "bg_sound") {
    if (child_shown(node(), "off")) {
      switch_to(node(), true);
      g->Play_Sound("Bg_snd");
    } else {
      switch_to(node(), false);
      g->Stop_Sound("Bg_snd");
    }
  } else if (name == "Hint") {
    // The hint outlines nothing over an open menu: it shows once the menu is shut.
    shared().hint_asked = true;
  } else if (name == "sfx_sound") {
    const bool on = child_shown(node(), "off");
    g->vfx_sound = on;
    switch_to(node(), on);
  }
  g->invoke(&Global::mouse_enab_fun, kLockSeconds);
  invoke(&Menu_Script::clk_enab_fun, kLockSeconds);
  g->SaveGame();
}

void Menu_Script::walkthrough(Global& g) {
  // On the web build the address goes to the opener as a value (a new tab), never into a
  // script the page runs.
  if (g.build() == BuildKind::web) {
    rooms::open_web_address(node(), g.walkthrough);
    return;
  }
  if (auto* emp = g.EMP_Script.get())
    emp->ShowRewardedAds();
  else
    world().log().error(node().path() + ": Global.EMP_Script is not set");
}

void Menu_Script::close_menu(Global& g, Node& settings) {
  show(settings, "close", false);
  show(settings, "on", true);
  if (Node* menu = g.canvas_need("Menu"))
    world().tweens().local_move_x(*menu, kClosedX, kSlideSeconds);
  invoke(&Menu_Script::menu_closed, kSlideSeconds);
}

void Menu_Script::switch_to(Node& button, bool on) {
  show(button, "off", !on);
  show(button, "on", on);
}

void Menu_Script::show_extras(bool on) const {
  Node* parent = node().parent();
  if (!parent) return;
  for (const char* name : {"Walkthrough", "sfx_sound", "bg_sound"})
    if (Node* b = parent->child(name)) b->set_active(on);
  // The hint's button, where the scene has one, only while the game offers the hint.
  const Global* g = Global::of(*this);
  if (Node* b = parent->child("Hint")) b->set_active(on && g && g->hotspot_hint);
}

void Menu_Script::clk_enab_fun() {
  shared().clk_enab = 0;
}

void Menu_Script::menu_closed() {
  Global* g = Global::of(*this);
  if (g) g->menu_open = false;
  show_extras(false);
  if (Shared& s = shared(); s.hint_asked) {
    s.hint_asked = false;
    if (g) g->show_hint();
  }
}

}  // namespace lodge
