// The controller's life cycle and the small services it offers every behaviour.
#include <cmath>

#include "ads/emp_script.hpp"
#include "engine/world.hpp"
#include "game/custom_script.hpp"
#include "game/global.hpp"
#include "items/box_add.hpp"
#include "items/item_support.hpp"
#include "platform/audio.hpp"
#include "platform/page.hpp"
#include "platform/storage.hpp"
#include "rooms/zoom_touch.hpp"
#include "screens/audio_manager.hpp"

namespace lodge {

namespace {
// One scroll step moves the strip by one box: the boxes stand this far apart.
constexpr float kBoxPitch = 1.21f;
}  // namespace

void Global::describe(Fields& f) {
  f.add("web_names", web_ads.web_names).add("walkthrough", walkthrough);
  f.add("youtube", rewarded.youtube);
  f.add("android", android).add("instruction", instruction).add("testing", testing);
  f.add("hotspot_hint", hotspot_hint);
  f.add("ad_list_url", web_ads.ad_list_url);
  f.add("ad_list_fallback_url", web_ads.ad_list_fallback_url);
  f.add("game_name", game_name).add("current_version", current_version);
  f.add("Canvas", Canvas).add("MyScreenShot", MyScreenShot);
  f.add("zoom_container", zoom_container).add("Zoom_Touch", Zoom_Touch).add("box_add", box_add);
  f.add("EMP_Script", EMP_Script).add("iBox", iBox).add("obj_coll_eff", obj_coll_eff);
  f.add("Boxes", Boxes).add("Custom_Script", Custom_Script).add("inst_txt", inst_txt);
  f.add("tween_mc", tween_mc).add("testing_mc", testing_mc);
  f.operation("mouse_enab_fun", &Global::mouse_enab_fun);
  f.operation("down_arw_fun", &Global::down_arw_fun);
  f.operation("up_arw_fun", &Global::up_arw_fun);
  f.operation("i_box_move_enab_fun", &Global::i_box_move_enab_fun);
  f.operation("box_change_fun", &Global::box_change_fun);
  f.operation("shake_effect", &Global::shake_effect);
  f.operation("testing_disable", &Global::testing_disable);
  f.operation("iobj_remove_global", &Global::iobj_remove_global);
  f.operation("SaveGame", &Global::SaveGame);
  f.operation("LoadGame", &Global::LoadGame);
  f.operation("ResetData", &Global::ResetData);
  f.operation("play_web_ad", &Global::play_web_ad);
  f.operation("skip_adfun", &Global::skip_adfun);
  f.operation("gd_ads_calling", &Global::gd_ads_calling);
  f.operation("skip_ad_alert_show", &Global::skip_ad_alert_show);
  f.operation("show_hint", &Global::show_hint);
  f.operation("ad_alert_hide", &Global::ad_alert_hide);
}

Global* Global::of(const Behaviour& b) {
  return b.node().root().get<Global>();
}

Global* Global::need(const Behaviour& b) {
  Global* g = of(b);
  if (!g)
    b.world().log().error(b.node().path() + ": " + b.type().name + " finds no Global on the root");
  return g;
}

BuildKind Global::build() const {
  return world().services().build;
}

Node* Global::canvas_find(std::string_view path) const {
  Node* c = Canvas.get();
  return c ? c->find(path) : nullptr;
}

Node* Global::canvas_need(std::string_view path) const {
  Node* n = canvas_find(path);
  if (!n)
    world().log().error("scene: no node \"" + std::string(path) + "\" under " +
                        (Canvas ? Canvas->path() : std::string("an unset Canvas")));
  return n;
}

Node* Global::root_find(std::string_view path) const {
  Node* n = node().find(path);
  if (!n) world().log().error("scene: no node \"" + std::string(path) + "\" under the root");
  return n;
}

bool Global::flag_in_range(int index, std::string_view what) const {
  if (content::in_flag_range(index)) return true;
  world().log().error("scene: " + std::string(what) + " " + std::to_string(index) +
                      " is outside 0 to " + std::to_string(kFlags - 1));
  return false;
}

// --- life cycle ------------------------------------------------------------------------------

void Global::awake() {
  if (auto* emp = EMP_Script.get()) emp->creation_step();
}

void Global::on_enable() {
  rewarded.subscribe();
  subscribe_site_reports();
}

void Global::on_disable() {
  rewarded.unsubscribe();
  unsubscribe_site_reports();
}

void Global::subscribe_site_reports() {
  Page* page = world().services().page;
  if (!page || site_subscription_) return;
  site_subscription_ = page->subscribe_site(
      while_alive(*this, [](Global& g, const std::string& domain) { g.kiln_call(domain); }));
}

void Global::unsubscribe_site_reports() {
  Page* page = world().services().page;
  if (!page || !site_subscription_) return;
  page->unsubscribe_site(site_subscription_);
  site_subscription_ = 0;
}

void Global::start() {
  Node* box = root_find("Box");
  if (!box) return;
  ibox_pos = box->local_position();
  box->set_active(false);
  Node* inventory = root_find("inventory");
  if (!inventory) return;
  inventory->set_active(false);
  if (Node* t = inst_txt.get(); t && t->text()) t->text()->text = instruction;

  clear_save_path();
  if (world().services().storage && world().services().storage->exists(save_file_name()) &&
      load_save()) {
    resume = true;
    world().log().info("load game");
  } else {
    world().log().info("save file not exist");
    resume = false;
    SaveGame();
  }

  if (testing) {
    if (Node* b = canvas_need("Title/Test_Btn")) b->set_active(true);
  }
  Node* version = canvas_need("Title/version");
  if (!version) return;
  if (version->text()) version->text()->text = current_version;
  Node* black = canvas_need("black");
  Node* title = canvas_need("Title");
  if (!black || !title) return;
  black->set_active(false);
  title->set_active(true);
  box_change_fun();

  switch (build()) {
    case BuildKind::web:
      web_ads.check_website(0);
      if (Node* b = canvas_find("Title/Android_Title Banner")) b->set_active(true);
      break;
    case BuildKind::phone:
      if (Node* n = canvas_need("inventory/Web_logo")) n->set_active(false);
      if (Node* n = canvas_need("inventory/Android_link")) n->set_active(false);
      if (Node* b = canvas_find("Title/Android_Title Banner")) b->set_active(false);
      break;
    case BuildKind::other:
      break;
  }
}

void Global::update() {
  if (Node* zc = zoom_container.get()) {
    if (Node* close = zc->find("zoom_close")) {
      if (zoom || inner_open) {
        close->set_local_scale({100, 100, 1});
        close->set_active(true);
      } else {
        close->set_active(false);
      }
    }
  }
  follow_hint();
  if (hotspot_hint && world().key_went_down('h')) show_hint();
  auto* emp = EMP_Script.get();
  if (build() == BuildKind::phone && emp) emp->ita_ad_call();
  if (world().back_pressed() && emp) emp->Quit_fun();
}

// --- services ---------------------------------------------------------------------------------

void Global::box_change_fun() {
  int k = world().random().range(1, 7);
  const Picture* pic = Custom_Script ? Custom_Script->box_sprite(k) : nullptr;
  if (Node* box = canvas_need("Box"); box && box->sprite()) box->sprite()->picture = pic;
  if (Node* t = iBox.get(); t && t->sprite()) t->sprite()->picture = pic;
}

void Global::mouse_enab_fun() {
  if (Node* blur = node().child("blur_mc")) blur->set_active(false);
  mouse_enabled = true;
}

void Global::down_arw_fun() {
  if (!i_box_move) return;
  Node* marker = canvas_need("inventory/i_btn/ipanel_down");
  Node* strip = Boxes.get();
  if (!marker || !strip || strip->child_count() == 0) return;
  bool lower = marker->position().y < strip->child(0)->position().y;
  world().log().info(items::bool_text(lower));
  if (lower) return;
  i_box_move = false;
  world().tweens().local_move_y(*strip, strip->local_position().y + kBoxPitch, 0.5f);
  invoke(&Global::i_box_move_enab_fun, 0.6f);
}

void Global::up_arw_fun() {
  if (!i_box_move) return;
  Node* marker = canvas_need("inventory/i_btn/ipanel_up");
  Node* strip = Boxes.get();
  if (!marker || !strip || strip->child_count() == 0) return;
  bool higher = marker->position().y > strip->child(strip->child_count() - 1)->position().y;
  world().log().info(items::bool_text(higher));
  if (higher) return;
  i_box_move = false;
  world().tweens().local_move_y(*strip, strip->local_position().y - kBoxPitch, 0.5f);
  invoke(&Global::i_box_move_enab_fun, 0.6f);
}

void Global::i_box_move_enab_fun() {
  ibox_moving = false;
  i_box_move = true;
}

void Global::shake_effect() {
  world().tweens().shake_position(node(), 0.5f, {0.1f, 0.1f, 0}, 10, 90, true);
  if (Audio* a = world().services().audio) a->vibrate();
}

namespace {
void play_effect_at(const NodeRef& effect, Node& at) {
  Node* e = effect.get();
  if (!e || !e->particles()) return;
  e->particles()->play();
  e->set_position(at.position());
}
}  // namespace

void Global::open_eff_fun(Node& at) {
  if (Custom_Script) play_effect_at(Custom_Script->open_eff, at);
}

void Global::obj_col_eff_fun(Node& at) {
  if (Custom_Script) play_effect_at(Custom_Script->obj_col_eff, at);
}

void Global::testing_disable() {
  if (Node* b = canvas_need("Title/Test_Btn")) b->set_active(false);
  testing = false;
  if (Node* t = testing_mc.get()) t->set_active(false);
}

void Global::skip_ad_alert_show() {
  web_ads.show_skip_hint(canvas_find("inventory/ad_alert"));
}

void Global::ad_alert_hide() {
  if (Node* panel = canvas_find("inventory/ad_alert")) panel->set_active(false);
}

void Global::Play_Sound(const std::string& snd_name) {
  if (snd_name != "Bg_snd" && !vfx_sound) return;
  if (auto* table = world().find_behaviour<AudioManager>()) table->Play_Sound(snd_name);
}

void Global::Stop_Sound(const std::string& snd_name) {
  if (auto* table = world().find_behaviour<AudioManager>()) table->Stop_Sound(snd_name);
}

void Global::show_completion_screen() {
  for (const std::string& path : {std::string("Box"), std::string("complete"),
                                  std::string("inventory"), "Bg" + std::to_string(current_bg)})
    if (Node* n = root_find(path)) n->set_active(false);
  // The completion screens' own behaviours take over once shown.
  if (Node* screen = root_find(build() == BuildKind::phone ? "AndroidComplete" : "GameComplete"))
    screen->set_active(true);
  mouse_enabled = true;
}

bool Global::condition_check(int val1, int val2) {
  if (val2 <= 0) return true;
  if (!flag_in_range(val1, "hit number") || !flag_in_range(val1 + val2 - 1, "hit number"))
    return false;
  int count = 0;
  for (int i = val1; i < val1 + val2; ++i)
    if (static_cast<std::size_t>(i) < hit_arr.size() && hit_arr[static_cast<std::size_t>(i)])
      ++count;
  return count >= val2;
}

}  // namespace lodge
