#pragma once

#include <string>

#include "engine/behaviour.hpp"

namespace lodge {

class Global;
class MobileKit;

// The phone build's adverts and help: the banner and the one interstitial of a run when the
// title is left, the last interstitial of the completion screen, the walkthrough video behind
// a rewarded advert, the exit confirmation and sharing the store page. Everything goes through
// the phone kit; on other builds, and without a kit, each step does nothing.
class EMP_Script : public Behaviour {
 public:
  static constexpr const char* type_name = "EMP_Script";

  struct Shared {
    bool ad_loaded_msg = false;
    std::string ad_msg;
    float Ad_Timer = 0;
    bool ita_fst_ad = false;
    Global* global = nullptr;
    // The exit dialog on screen, if any: another back press must not stack a second one.
    bool exit_dialog_open = false;
  };

  float Ita_Ad_Timer = 300;
  // What the store page address starts with; the app's package identifier follows it.
  std::string store_url = "https://play.google.com/store/apps/details?id=";

  void describe(Fields& f) override;
  void start() override;
  // Run by the controller when it is created, before this node's own hooks.
  void creation_step();

  // Called every frame on the phone build; it has nothing to do.
  void ita_ad_call() {}
  // Leaving the title: the run's interstitial and the banner.
  void ShowBannerAds();
  void ita_new_ad_call();
  void first_ita_Ad();
  // The completion screen's cover and, 3 s later, its interstitial.
  void final_app_ita();
  void final_ita_Ad();
  void ShowInterestialAds();
  // The walkthrough offer: behind a rewarded advert when one is ready, else the video itself.
  void ShowRewardedAds();
  void OnAlertCompleteHandler(int buttonIndex);
  void YoutubeAlertCompleteHandler(int buttonIndex);
  void RV_Load();
  // The share button: the share sheet with the app's store page.
  void Share_Game();
  // The back/escape key: asks before quitting.
  void Quit_fun();
  void QuitOnAlertCompleteHandler(int buttonIndex);

  Shared& shared() const;

 private:
  // The kit on the phone build, else null.
  MobileKit* phone_kit() const;
  void show_ad_loader(bool on) const;
};

}  // namespace lodge
