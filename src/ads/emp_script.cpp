#include "ads/emp_script.hpp"

#include "engine/node.hpp"
#include "engine/world.hpp"
#include "game/global.hpp"
#include "platform/mobile_kit.hpp"
#include "platform/url_opener.hpp"

namespace lodge {

void EMP_Script::describe(Fields& f) {
  f.add("Ita_Ad_Timer", Ita_Ad_Timer).add("store_url", store_url);
  f.operation("ShowBannerAds", &EMP_Script::ShowBannerAds);
  f.operation("ita_new_ad_call", &EMP_Script::ita_new_ad_call);
  f.operation("first_ita_Ad", &EMP_Script::first_ita_Ad);
  f.operation("final_app_ita", &EMP_Script::final_app_ita);
  f.operation("final_ita_Ad", &EMP_Script::final_ita_Ad);
  f.operation("ShowInterestialAds", &EMP_Script::ShowInterestialAds);
  f.operation("ShowRewardedAds", &EMP_Script::ShowRewardedAds);
  f.operation("RV_Load", &EMP_Script::RV_Load);
  f.operation("Share_Game", &EMP_Script::Share_Game);
  f.operation("Quit_fun", &EMP_Script::Quit_fun);
}

EMP_Script::Shared& EMP_Script::shared() const {
  return world().shared<Shared>();
}

MobileKit* EMP_Script::phone_kit() const {
  const Services& s = world().services();
  return s.build == BuildKind::phone ? s.kit : nullptr;
}

void EMP_Script::creation_step() {
  Shared& s = shared();
  s.global = Global::of(*this);
  s.Ad_Timer = Ita_Ad_Timer;
  if (MobileKit* kit = world().services().kit; kit && !kit->initialized()) kit->initialize();
}

void EMP_Script::start() {
  shared().global = Global::of(*this);
}

void EMP_Script::show_ad_loader(bool on) const {
  Global* g = shared().global;
  if (Node* cover = g ? g->canvas_need("Ad_Loader") : nullptr) cover->set_active(on);
}

void EMP_Script::ShowBannerAds() {
  MobileKit* kit = phone_kit();
  if (!kit) return;
  ita_new_ad_call();
  kit->show_banner(MobileKit::BannerPosition::top_left, MobileKit::BannerSize::standard);
}

void EMP_Script::ita_new_ad_call() {
  MobileKit* kit = phone_kit();
  Global* g = shared().global;
  if (!kit || !g || shared().ita_fst_ad) return;
  Node* title = g->canvas_need("Title");
  if (!title || !title->active_in_hierarchy() || !kit->interstitial_ready()) return;
  show_ad_loader(true);
  invoke(&EMP_Script::first_ita_Ad, 5.0f);
}

void EMP_Script::first_ita_Ad() {
  Shared& s = shared();
  if (s.ita_fst_ad) return;
  s.ita_fst_ad = true;
  show_ad_loader(false);
  if (MobileKit* kit = phone_kit()) kit->show_interstitial();
}

void EMP_Script::final_app_ita() {
  show_ad_loader(true);
  invoke(&EMP_Script::final_ita_Ad, 3.0f);
}

void EMP_Script::final_ita_Ad() {
  show_ad_loader(false);
  // Not asked whether one is ready: the kit simply shows nothing when none is.
  if (MobileKit* kit = phone_kit()) kit->show_interstitial();
}

void EMP_Script::ShowInterestialAds() {
  MobileKit* kit = phone_kit();
  if (kit && kit->interstitial_ready()) kit->show_interstitial();
}

void EMP_Script::ShowRewardedAds() {
  MobileKit* kit = phone_kit();
  if (!kit) return;
  if (kit->rewarded_ready()) {
    auto dialog = kit->show_alert("Watch Walkthrough", "Watch a ad complete to see walkthrough",
                                  "WATCH", "Cancel");
    if (dialog)
      dialog->on_close =
          while_alive(*this, [](EMP_Script& e, int button) { e.OnAlertCompleteHandler(button); });
  } else {
    auto dialog =
        kit->show_alert("Need HELP", "Watch our Walkthrough for this game", "WATCH", "Cancel");
    if (dialog)
      dialog->on_close = while_alive(
          *this, [](EMP_Script& e, int button) { e.YoutubeAlertCompleteHandler(button); });
  }
}

void EMP_Script::OnAlertCompleteHandler(int buttonIndex) {
  MobileKit* kit = phone_kit();
  if (buttonIndex == 0 && kit && kit->rewarded_ready()) kit->show_rewarded();
}

void EMP_Script::YoutubeAlertCompleteHandler(int buttonIndex) {
  Global* g = shared().global;
  if (buttonIndex == 0 && g) g->rewarded.open_walkthrough_video();
}

void EMP_Script::RV_Load() {
  if (MobileKit* kit = phone_kit()) kit->load_rewarded();
}

void EMP_Script::Share_Game() {
  if (MobileKit* kit = phone_kit()) kit->share_text(store_url + world().services().package_id, "");
}

void EMP_Script::Quit_fun() {
  MobileKit* kit = phone_kit();
  Shared& s = shared();
  if (!kit || s.exit_dialog_open) return;
  auto dialog = kit->show_alert("Exit Game", "Do you really want to exit?", "Yes", "No");
  if (!dialog) return;
  s.exit_dialog_open = true;
  dialog->on_close = while_alive(*this, [](EMP_Script& e, int button) {
    e.shared().exit_dialog_open = false;
    e.QuitOnAlertCompleteHandler(button);
  });
}

void EMP_Script::QuitOnAlertCompleteHandler(int buttonIndex) {
  MobileKit* kit = phone_kit();
  if (buttonIndex == 0 && kit) kit->quit();
}

}  // namespace lodge
