#include "rooms/click_fun.hpp"

#include "ads/emp_script.hpp"
#include "engine/world.hpp"
#include "game/global.hpp"
#include "items/item_support.hpp"
#include "platform/audio.hpp"
#include "platform/url_opener.hpp"
#include "rooms/view_rules.hpp"

namespace lodge {

namespace {

constexpr float kPressSeconds = 0.1f;
// How long every handled release keeps the pointer away from all buttons.
constexpr float kLockSeconds = 0.2f;

// Finds the nodes a view change needs before it changes anything, so a scene that lacks one
// gets one error line and a view left as it was, not half switched.
class ViewNodes {
 public:
  explicit ViewNodes(const Global& g) : g_(g) {}
  Node* canvas(const std::string& path) {
    if (failed_) return nullptr;
    Node* n = g_.canvas_need(path);
    failed_ = !n;
    return n;
  }
  Node* zoom_container(const std::string& path) {
    if (failed_) return nullptr;
    Node* zc = g_.zoom_container.get();
    Node* n = zc ? zc->find(path) : nullptr;
    if (!n) {
      failed_ = true;
      g_.world().log().error("scene: no node \"" + path + "\" under " +
                             (zc ? zc->path() : std::string("an unset zoom_container")));
    }
    return n;
  }
  bool failed() const { return failed_; }

 private:
  const Global& g_;
  bool failed_ = false;
};

void set_active(Node* n, bool on) {
  if (n) n->set_active(on);
}

}  // namespace

void Click_fun::describe(Fields& f) {
  f.add("site_address", site_address).add("site_host", site_host);
  f.add("second_site_host", second_site_host);
  f.operation("clk_enab_fun", &Click_fun::clk_enab_fun);
}

Click_fun::Shared& Click_fun::shared() const {
  return world().shared<Shared>();
}

Click_fun::Receiver* Click_fun::receiver_of(const Node& button) {
  Node* p = button.parent();
  if (!p) return nullptr;
  for (auto& b : p->behaviours())
    if (auto* r = behaviour_cast<Receiver>(*b)) return r;
  return nullptr;
}

void Click_fun::show_glow(bool on) {
  if (Node* glow = node().child("glow")) glow->set_active(on);
}

// --- press and release ------------------------------------------------------------------------

void Click_fun::on_pointer_down() {
  show_glow(true);
  Global* g = Global::of(*this);
  if (!g || g->menu_open) return;
  world().log().info(std::string("click_fun") + items::bool_text(g->mouse_enabled));
  Shared& s = shared();
  if (s.clk_enable != 0 || !g->mouse_enabled) return;
  s.temp_scale = node().local_scale();
  s.clk_enable = 1;
  if (receiver_of(node())) return;  // a lock gives its own buttons their press look
  s.shrunk = &node();
  Vec3 t = s.temp_scale;
  world().tweens().scale(node(), {t.x * 0.9f, t.y * 0.9f, t.z}, kPressSeconds);
}

void Click_fun::on_pointer_up() {
  show_glow(false);
  Global* g = Global::of(*this);
  Shared& s = shared();
  if (!g || s.clk_enable != 1) return;
  if (!g->mouse_enabled) {
    // The latch stays pressed, so the next release anywhere completes the click; the button
    // that shrank is not left small meanwhile.
    give_back_look();
    return;
  }
  g->mouse_enabled = false;
  give_back_look();
  dispatch(*g);
  // Whatever the button did, or failed to do, the pointer comes back and the game is saved.
  g->invoke(&Global::mouse_enab_fun, kLockSeconds);
  invoke(&Click_fun::clk_enab_fun, kLockSeconds);
  g->SaveGame();
}

// The scale noted at the press goes back to the button that shrank at it, which is not the
// released one when that release completes an earlier button's press.
void Click_fun::give_back_look() {
  Shared& s = shared();
  if (Node* n = s.shrunk.get()) world().tweens().scale(*n, s.temp_scale, kPressSeconds);
  s.shrunk = nullptr;
}

void Click_fun::clk_enab_fun() {
  shared().clk_enable = 0;
}

// --- what each button does ----------------------------------------------------------------------

void Click_fun::dispatch(Global& g) {
  const std::string& name = node().name();
  if (name == "ipanel_down" || name == "ipanel_up") {
    node().set_local_scale({1, 1, 1});
    g.Play_Sound("Clk_snd");
    if (name == "ipanel_down")
      g.down_arw_fun();
    else
      g.up_arw_fun();
  } else if (Receiver* lock = receiver_of(node())) {
    lock->click_fun(node());
  } else if (name == "zoom_close") {
    close_view(g);
  } else if (name == "share") {
    g.Play_Sound("Clk_snd");
    if (auto* e = emp(g)) e->Share_Game();
  } else if (name == "Web_logo") {
    open_address(site_address);
  } else if (name == "Android_link") {
    open_address(g.android);
  } else if (name == "Walkthrough") {
    walkthrough(g);
  } else if (name == "sound") {
    toggle_sound();
  }
}

void Click_fun::close_view(Global& g) {
  world().log().info(std::string("zoom_close") + items::bool_text(g.zoom));
  g.Play_Sound("Clk_snd");
  const std::string room = "Bg" + std::to_string(g.current_bg);
  const std::string zoom_view = "zoom" + std::to_string(g.current_zoom);
  ViewNodes v(g);
  if (g.inner_open) {
    // Over a zoom view, that view comes back; over a room, the room does.
    Node* view = g.zoom ? v.zoom_container(zoom_view) : nullptr;
    Node* menu = g.zoom ? nullptr : v.canvas("Menu");
    Node* bg = g.zoom ? nullptr : v.canvas(room);
    Node* backdrop = g.zoom ? nullptr : v.zoom_container("bg");
    Node* close = g.zoom ? nullptr : v.zoom_container("zoom_close");
    Node* ibg = v.zoom_container("ibg");
    Node* inner = v.zoom_container("inner" + std::to_string(g.current_inner_num));
    if (v.failed()) return;
    set_active(view, true);
    set_active(menu, true);
    set_active(bg, true);
    set_active(backdrop, false);
    set_active(close, false);
    set_active(g.current_inner_box.get(), true);  // the object goes back to its box
    ibg->set_active(false);
    inner->set_active(false);
    g.inner_open = false;
  } else {
    Node* menu = v.canvas("Menu");
    Node* bg = v.canvas(room);
    Node* backdrop = v.zoom_container("bg");
    Node* close = v.zoom_container("zoom_close");
    Node* view = v.zoom_container(zoom_view);
    Node* ibg = v.zoom_container("ibg");
    if (v.failed()) return;
    g.zoom = false;
    menu->set_active(true);
    bg->set_active(true);
    backdrop->set_active(false);
    close->set_active(false);
    view->set_active(false);
    ibg->set_active(false);
  }
}

void Click_fun::open_address(const std::string& url) {
  rooms::open_web_address(node(), url);
}

void Click_fun::walkthrough(Global& g) {
  switch (g.build()) {
    case BuildKind::web:
      if (g.web_ads.website_name != site_host && g.web_ads.website_name != second_site_host)
        world().log().info("w_ad_calling");
      else
        world().log().info("mvt_www");
      g.play_web_ad();
      open_address(g.walkthrough);
      break;
    case BuildKind::phone:
      if (auto* e = emp(g)) e->ShowRewardedAds();
      break;
    case BuildKind::other:
      break;
  }
}

void Click_fun::toggle_sound() {
  Node* off = node().child("off");
  if (!off) {
    world().log().error(node().path() + ": the sound button has no child \"off\"");
    return;
  }
  // A pause of all output: the effects switch and the save are not touched.
  bool muted = off->active_self();
  if (Audio* a = world().services().audio) a->set_paused(!muted);
  off->set_active(!muted);
}

EMP_Script* Click_fun::emp(Global& g) {
  auto* e = g.EMP_Script.get();
  if (!e) world().log().error(node().path() + ": Global.EMP_Script is not set");
  return e;
}

}  // namespace lodge
