#pragma once

#include <string>

#include "engine/behaviour.hpp"

namespace lodge {

// The phone build's advert and dialog layer. Only its hooks that the rest of the game calls
// exist so far; on other builds each of them does nothing, as on the real thing.
class EMP_Script : public Behaviour {
 public:
  static constexpr const char* type_name = "EMP_Script";

  struct Shared {
    bool ad_loaded_msg = false;
    std::string ad_msg;
    float Ad_Timer = 0;
    bool ita_fst_ad = false;
  };

  float Ita_Ad_Timer = 300;

  void describe(Fields& f) override;
  // Run by the controller when it is created, before this node's own hooks.
  void creation_step();
  // Called every frame on the phone build; it has nothing to do.
  void ita_ad_call() {}
  // The back/escape key: asks before quitting, on the phone build only.
  void Quit_fun();
  // Leaving the title: the banner and the run's interstitial, on the phone build only.
  void ShowBannerAds();
  // The share button: the phone's share sheet with the app's store page, on the phone only.
  void Share_Game();
  // The walkthrough offer behind a rewarded advert, on the phone build only.
  void ShowRewardedAds();

  Shared& shared() const;
};

}  // namespace lodge
