#pragma once

#include <string>

#include "engine/behaviour.hpp"

namespace lodge {

// The phone build's completion screen: the score, a fresh save for the next start, the last
// interstitial, and buttons to rate the game and to share a screenshot of the score.
class AndroidComplete : public Behaviour {
 public:
  static constexpr const char* type_name = "AndroidComplete";

  NodeRef oneStepShareMessage;  // a node with a text field: the message shared with the picture
  std::string OneStepScreenshotName = "My Game Score";  // kept as a setting; nothing reads it
  // The maker's page in the store, which the shared message names.
  std::string developer_page;

  void describe(Fields& f) override;
  void start() override;
  void update() override;
  void RequestRating();
  void ShareScreenshot();
  // The way on: back to the title, where only a new game is left to start.
  void title_fun();

 private:
  void share_now();
};

}  // namespace lodge
