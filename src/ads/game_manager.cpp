#include "ads/game_manager.hpp"

#include "engine/world.hpp"
#include "platform/page.hpp"

namespace lodge {

void GameManager::describe(Fields& f) {
  f.operation("ShowAd", &GameManager::ShowAd);
  f.operation("ShowRewardedAd", &GameManager::ShowRewardedAd);
  f.operation("PreloadRewardedAd", &GameManager::PreloadRewardedAd);
}

void GameManager::awake() {
  PortalSdk* sdk = world().services().portal;
  if (!sdk) return;
  // Every handler does nothing: the SDK pauses and resumes the page's sound itself.
  PortalSdk::Handlers h;
  h.resumed = [] {};
  h.paused = [] {};
  h.rewarded_success = [] {};
  h.rewarded_failure = [] {};
  h.rewarded_preloaded = [](int) {};
  subscription_ = sdk->subscribe(std::move(h));
}

void GameManager::on_destroy() {
  if (PortalSdk* sdk = world().services().portal; sdk && subscription_)
    sdk->unsubscribe(subscription_);
  subscription_ = 0;
}

void GameManager::ShowAd() {
  if (PortalSdk* sdk = world().services().portal) sdk->show_ad();
}

void GameManager::ShowRewardedAd() {
  if (PortalSdk* sdk = world().services().portal) sdk->show_rewarded_ad();
}

void GameManager::PreloadRewardedAd() {
  if (PortalSdk* sdk = world().services().portal) sdk->preload_rewarded_ad();
}

}  // namespace lodge
