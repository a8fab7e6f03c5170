#include "ads/rewarded_offer.hpp"

#include "engine/behaviour.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"
#include "platform/mobile_kit.hpp"
#include "platform/url_opener.hpp"

namespace lodge {

void RewardedOffer::subscribe() {
  World& w = owner_.world();
  MobileKit* kit = w.services().kit;
  if (w.services().build != BuildKind::phone || !kit || subscription_) return;
  // An event after the scene is gone finds no controller, and no offer, to reach.
  auto alive = [node = NodeRef(&owner_.node())] { return static_cast<bool>(node); };
  subscription_ = kit->subscribe_rewarded(
      [this, alive](auto&&...) {
        if (alive()) RewardedAdCompletedHandler();
      },
      [this, alive](auto&&...) {
        if (alive()) RewardedAdSkippedHandler();
      });
}

void RewardedOffer::unsubscribe() {
  MobileKit* kit = owner_.world().services().kit;
  if (!kit || !subscription_) return;
  kit->unsubscribe_rewarded(subscription_);
  subscription_ = 0;
}

void RewardedOffer::RewardedAdCompletedHandler() {
  owner_.world().log().info("Rewarded ad has completed. The user should be rewarded now.");
  open_walkthrough_video();
}

void RewardedOffer::RewardedAdSkippedHandler() {
  if (MobileKit* kit = owner_.world().services().kit)
    kit->toast("Please Watch a ad complete to see walkthrough");
}

void RewardedOffer::open_walkthrough_video() {
  UrlOpener* opener = owner_.world().services().opener;
  const std::string url = "https://" + youtube;
  if (!opener || !opener->open(url))
    owner_.world().log().warning("walkthrough video: could not open " + url);
}

}  // namespace lodge
