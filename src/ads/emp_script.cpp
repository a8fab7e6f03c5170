#include "ads/emp_script.hpp"

#include "engine/world.hpp"

namespace lodge {

void EMP_Script::describe(Fields& f) {
  f.add("Ita_Ad_Timer", Ita_Ad_Timer);
  f.operation("Quit_fun", &EMP_Script::Quit_fun);
  f.operation("ShowBannerAds", &EMP_Script::ShowBannerAds);
  f.operation("Share_Game", &EMP_Script::Share_Game);
  f.operation("ShowRewardedAds", &EMP_Script::ShowRewardedAds);
}

EMP_Script::Shared& EMP_Script::shared() const {
  return world().shared<Shared>();
}

void EMP_Script::creation_step() {
  shared().Ad_Timer = Ita_Ad_Timer;
}

void EMP_Script::Quit_fun() {
  if (world().services().build != BuildKind::phone) return;
  world().log().warning("EMP_Script: no mobile services kit on this host; back key ignored");
}

void EMP_Script::ShowBannerAds() {
  if (world().services().build != BuildKind::phone) return;
  world().log().warning("EMP_Script: no mobile services kit on this host; no banner");
}

void EMP_Script::Share_Game() {
  if (world().services().build != BuildKind::phone) return;
  world().log().warning("EMP_Script: no mobile services kit on this host; nothing shared");
}

void EMP_Script::ShowRewardedAds() {
  if (world().services().build != BuildKind::phone) return;
  world().log().warning("EMP_Script: no mobile services kit on this host; no walkthrough offer");
}

}  // namespace lodge
