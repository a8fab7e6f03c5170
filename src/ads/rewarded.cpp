// The controller's side of the walkthrough offer: it hears how a rewarded advert ended and
// opens the walkthrough video when it was watched to the end.
#include "engine/node.hpp"
#include "engine/world.hpp"
#include "game/global.hpp"
#include "platform/mobile_kit.hpp"
#include "platform/url_opener.hpp"

namespace lodge {

void Global::subscribe_rewarded_handlers() {
  MobileKit* kit = world().services().kit;
  if (build() != BuildKind::phone || !kit || rewarded_subscription_) return;
  // The handlers ignore the advert network and the placement the kit names.
  rewarded_subscription_ = kit->subscribe_rewarded(
      while_alive(*this, [](Global& g, auto&&...) { g.RewardedAdCompletedHandler(); }),
      while_alive(*this, [](Global& g, auto&&...) { g.RewardedAdSkippedHandler(); }));
}

void Global::unsubscribe_rewarded_handlers() {
  MobileKit* kit = world().services().kit;
  if (!kit || !rewarded_subscription_) return;
  kit->unsubscribe_rewarded(rewarded_subscription_);
  rewarded_subscription_ = 0;
}

void Global::RewardedAdCompletedHandler() {
  world().log().info("Rewarded ad has completed. The user should be rewarded now.");
  open_walkthrough_video();
}

void Global::RewardedAdSkippedHandler() {
  if (MobileKit* kit = world().services().kit)
    kit->toast("Please Watch a ad complete to see walkthrough");
}

void Global::open_walkthrough_video() {
  UrlOpener* opener = world().services().opener;
  const std::string url = "https://" + youtube;
  if (!opener || !opener->open(url))
    world().log().warning("walkthrough video: could not open " + url);
}

}  // namespace lodge
