#include "screens/android_complete.hpp"

#include "ads/emp_script.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"
#include "game/global.hpp"
#include "platform/mobile_kit.hpp"
#include "screens/completion.hpp"

namespace lodge {

void AndroidComplete::describe(Fields& f) {
  f.add("oneStepShareMessage", oneStepShareMessage);
  f.add("OneStepScreenshotName", OneStepScreenshotName).add("developer_page", developer_page);
  f.operation("RequestRating", &AndroidComplete::RequestRating);
  f.operation("ShareScreenshot", &AndroidComplete::ShareScreenshot);
  f.operation("title_fun", &AndroidComplete::title_fun);
}

void AndroidComplete::start() {
  Global* g = Global::of(*this);
  if (!g) return;
  if (Node* score = node().child("Score"); score && score->text())
    score->text()->text = std::to_string(g->Score);
  else
    world().log().error(node().path() + ": no text field \"Score\" for the score");
  if (g->build() == BuildKind::phone)
    if (auto* emp = g->EMP_Script.get()) emp->final_app_ita();
  g->ResetData();
  // Its buttons would stay pressable under the screen, and a press would save the state just
  // reset, offering to resume an empty game at the next start.
  if (Node* menu = g->canvas_find("Menu")) menu->set_active(false);
}

void AndroidComplete::update() {
  if (completion::back_leads_to_title(*this)) title_fun();
}

void AndroidComplete::title_fun() {
  completion::to_title(*this);
}

void AndroidComplete::RequestRating() {
  if (MobileKit* kit = world().services().kit) kit->request_rating();
}

void AndroidComplete::ShareScreenshot() {
  // The next frame, so the screen the picture shows is fully drawn.
  invoke(&AndroidComplete::share_now, 0);
}

void AndroidComplete::share_now() {
  Node* message = oneStepShareMessage.get();
  if (message && message->text()) message->text()->text = developer_page;
  MobileKit* kit = world().services().kit;
  if (!kit) return;
  kit->share_screenshot("My Game Score", message && message->text() ? message->text()->text : "",
                        "");
}

}  // namespace lodge
