#pragma once

// The game controller. It sits on the root node, owns the progress of the run (the six flag
// arrays and the inventory list: its `SaveData` base, which is what the save file holds), and
// offers the services every other behaviour uses: the input gate, the sound wrappers, saving,
// removal of spent objects, effects. The web build's advert routing and the phone's rewarded
// walkthrough offer are classes of their own (ads/), held here.
//
// What other behaviours know as the controller's class-wide state lives here as plain members:
// there is exactly one Global per world, and a fresh world starts from these defaults.
//
// Conventions for every behaviour: CONTRIBUTING.md.
//
// The definitions are spread by subsystem: startup.cpp (life cycle, frame control, scrolling,
// effects, sound, the web advert hint), save_file.cpp and removal_rules.cpp.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ads/rewarded_offer.hpp"
#include "ads/web_ad_router.hpp"
#include "engine/behaviour.hpp"
#include "game/content.hpp"
#include "game/save_data.hpp"
#include "game/save_notice.hpp"
#include "platform/services.hpp"
#include "rooms/hotspot_hint.hpp"

namespace lodge {

class Custom_Script;
class EMP_Script;
class Zoom_Touch;
class box_add;

class Global : public Behaviour, public SaveData {
 public:
  static constexpr const char* type_name = "Global";
  static constexpr int kFlags = content::kFlags;

  // One entry of the advert-controller list.
  using WebNames = WebAdRouter::WebNames;

  // --- progress (saved): the flag arrays and the inventory list of the base ---
  SaveData& progress() { return *this; }
  const SaveData& progress() const { return *this; }

  // --- inner views: inner_arr[k] is the list `inner<k>`, k = 1..10; [0] is a placeholder ---
  std::array<std::vector<std::string>, 11> inner_arr;
  std::vector<std::string>& inner(int k) { return inner_arr[static_cast<std::size_t>(k)]; }

  // --- run state ---
  bool mouse_enabled = true;
  bool menu_open = false;
  bool zoom = false;
  int current_zoom = 1;
  int current_bg = 1;
  int left_bg_num = 0;
  int right_bg_num = 0;
  bool inner_open = false;
  int current_inner_num = 0;
  NodeRef current_inner_box;
  int tween_val = 0;
  Vec3 ibox_pos;
  bool i_box_move = true;
  bool ibox_moving = true;
  int remove_iobj = 0;
  bool vfx_sound = true;
  bool bg_music = true;
  bool resume = false;
  int Score = 500;
  float ss_scale = 1.0f;
  float screen_fit = 0.01f;
  std::string game_name = "hollow_lodge_run";
  std::string current_version = "Current version 0.0.7";
  bool Pause = false;
  Vec2 Canvas_scale;
  float ibox_gap = 1.0f;
  NodeRef current_zoom_mc;

  // --- the web build's advert routing (its list, the site, the skip hint) and the phone's
  // rewarded walkthrough offer; their settings are this controller's scene keys ---
  WebAdRouter web_ads{*this};
  RewardedOffer rewarded{*this};

  // --- scene settings ---
  std::string walkthrough;
  std::string android;
  std::string instruction;
  bool testing = true;
  // H (or a long press on the menu button) outlines what can still be used.
  bool hotspot_hint = true;
  NodeRef Canvas;
  NodeRef MyScreenShot;
  NodeRef zoom_container;
  BehaviourRef<lodge::Zoom_Touch> Zoom_Touch;
  BehaviourRef<lodge::box_add> box_add;
  BehaviourRef<lodge::EMP_Script> EMP_Script;
  NodeRef iBox;
  NodeRef obj_coll_eff;
  NodeRef Boxes;
  BehaviourRef<lodge::Custom_Script> Custom_Script;
  NodeRef inst_txt;  // a node with a text field
  NodeRef tween_mc;
  NodeRef testing_mc;

  void describe(Fields& f) override;

  // --- life cycle (startup.cpp) ---
  void awake() override;
  void on_enable() override;
  void on_disable() override;
  // The end of the run (a new run replaces it): the subscriptions go as at a deactivation.
  void on_destroy() override { on_disable(); }
  void start() override;
  void update() override;

  // --- services (startup.cpp) ---
  void box_change_fun();
  void mouse_enab_fun();
  void down_arw_fun();
  void up_arw_fun();
  void i_box_move_enab_fun();
  void shake_effect();
  void open_eff_fun(Node& at);
  void obj_col_eff_fun(Node& at);
  void testing_disable();
  // Outlines for a moment every hotspot, object and door of the room or view on screen that
  // can still be used (rooms/hotspot_hint.cpp).
  void show_hint();
  // Takes the hint's outlines away once the room or view they were drawn for is left.
  void follow_hint();
  void Play_Sound(const std::string& snd_name);
  void Stop_Sound(const std::string& snd_name);
  // True when the `val2` hit flags from `val1` on are all set.
  bool condition_check(int val1, int val2);

  // --- save file (save_file.cpp) ---
  void SaveGame();
  void LoadGame();
  void ResetData();
  std::string save_file_name() const { return game_name + ".txt"; }

  // --- removal rules (removal_rules.cpp) ---
  void iobj_remove_conditions(const std::string& cond_str, int iobj_val);
  void iobj_remove_global();
  void iobj_remove_fun(int remove_val);
  void test_fun(const std::string& zoomnum, bool clue, int remove, int hint);
  // Tests a condition string such as "obj5,door12" against the flags, with its log lines
  // unless `logged` is false. "" and "0" are left to the caller, whose meaning for them differs.
  bool conditions_hold(const std::string& cond_str, bool logged = true);

  // --- web portal: the operations scenes and the page reach by name ---
  // The hosting page reports the site it is on.
  void kiln_call(const std::string& domain) { web_ads.kiln_call(domain); }
  // The page's reports of its site reach `kiln_call` while the controller is live.
  void subscribe_site_reports();
  void unsubscribe_site_reports();
  void play_web_ad() { web_ads.play_web_ad(); }
  void gd_ads_calling() { web_ads.gd_ads_calling(); }
  void skip_adfun() { web_ads.skip_adfun(); }
  // The web advert hint that comes with a puzzle's skip button, once per run.
  void skip_ad_alert_show();
  void ad_alert_hide();

  // The last step of both end sequences: the room, the strip and the banner go, and the
  // build's completion screen shows with the input gate open.
  void show_completion_screen();

  // --- lookups shared by the game ---
  // A node under `Canvas` by path, or null.
  Node* canvas_find(std::string_view path) const;
  // Same as canvas_find, but a missing node is logged as a content error naming the path.
  Node* canvas_need(std::string_view path) const;
  Node* root_find(std::string_view path) const;
  BuildKind build() const;
  // The progress flag of an array at a content number, or a logged content error.
  bool flag_in_range(int index, std::string_view what) const;

  // The controller of the scene a behaviour lives in: the Global on its node's root.
  static Global* of(const Behaviour& b);
  // The same, for a behaviour that cannot work without it: null after the one content error
  // that names the behaviour, "<path>: <type> finds no Global on the root".
  static Global* need(const Behaviour& b);

 private:
  // Requests that earned their removal within the 1 s window, oldest first.
  std::vector<int> pending_removals_;
  std::uint64_t site_subscription_ = 0;
  rooms::HotspotHint hint_;
  void remove_from_inventory(int v);
  // Reads the save file into the live state; a file that does not hold a save is logged and
  // moved aside, and the state stays as it was. True when the file was loaded.
  bool load_save();
  // At start: a folder or a device where the save file belongs is moved aside, so saves can
  // be written (save_file.cpp).
  void clear_save_path();
  std::string aside_name() const;
  SaveNotice save_notice_;
};

}  // namespace lodge
