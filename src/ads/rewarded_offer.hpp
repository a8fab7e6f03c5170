#pragma once

// The walkthrough offer's reward on a phone: the controller hears through it how a rewarded
// advert ended, and it opens the walkthrough video when the advert was watched to the end.
// The controller holds one, subscribes it while its node is active, and lists `youtube` under
// its own scene key.

#include <cstdint>
#include <string>

namespace lodge {

class Behaviour;

class RewardedOffer {
 public:
  explicit RewardedOffer(Behaviour& owner) : owner_(owner) {}
  RewardedOffer(const RewardedOffer&) = delete;
  RewardedOffer& operator=(const RewardedOffer&) = delete;

  // The walkthrough video's address without its scheme.
  std::string youtube;

  // Phone build only, once: the kit's rewarded-advert events reach the two handlers.
  void subscribe();
  void unsubscribe();
  // The handlers ignore the advert network and the placement the kit names.
  void RewardedAdCompletedHandler();
  void RewardedAdSkippedHandler();
  // The walkthrough video: the https address of `youtube`.
  void open_walkthrough_video();

 private:
  Behaviour& owner_;
  std::uint64_t subscription_ = 0;
};

}  // namespace lodge
