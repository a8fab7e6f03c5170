#pragma once

#include <cstdint>

#include "engine/behaviour.hpp"

namespace lodge {

// Hears the portal's advert SDK on the web page (game resumed or paused, a rewarded video's
// outcome, one preloaded) and offers the SDK's own requests to controls of the scene. The game
// needs nothing from the events; listening keeps the SDK content that the game is there.
class GameManager : public Behaviour {
 public:
  static constexpr const char* type_name = "GameManager";

  void describe(Fields& f) override;
  void awake() override;
  void on_destroy() override;

  void ShowAd();
  void ShowRewardedAd();
  void PreloadRewardedAd();

 private:
  std::uint64_t subscription_ = 0;
};

}  // namespace lodge
