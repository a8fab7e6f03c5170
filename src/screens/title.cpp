#include "screens/title.hpp"

#include "ads/emp_script.hpp"
#include "engine/world.hpp"
#include "game/custom_script.hpp"
#include "game/global.hpp"

namespace lodge {

void Title::describe(Fields& f) {
  f.operation("inst_fun", &Title::inst_fun);
  f.operation("alert_cancel_fun", &Title::alert_cancel_fun);
  f.operation("play_fun", &Title::play_fun);
  f.operation("resume_fun", &Title::resume_fun);
}

Title::Shared& Title::shared() const {
  return world().shared<Shared>();
}

void Title::start() {
  // The picture "screen_bg" is loaded and released here on other hosts to free its memory;
  // pictures are not held in memory by this runtime until something draws them.
  Global* g = Global::need(*this);
  shared().global = g;
  if (!g) return;
  Node* resume = g->canvas_need("Title/Play_Page/Resume");
  if (!resume) return;
  if (g->resume) {
    resume->set_active(true);
  } else {
    shared().alert_display = true;
    resume->set_active(false);
  }
  g->Score = world().random().range(5000, 15000);
  if (g->Custom_Script) g->Custom_Script->set_cursor(0);
}

void Title::inst_fun() {
  Global* g = shared().global;
  if (!g) return;
  if (!shared().alert_display) {
    shared().alert_display = true;
    if (Node* a = g->canvas_need("Title/Play_Page/Alert")) a->set_active(true);
    return;
  }
  Node* inst = g->canvas_need("Title/inst");
  Node* page = g->canvas_need("Title/Play_Page");
  if (!inst || !page) return;
  inst->set_active(true);
  page->set_active(false);
}

void Title::alert_cancel_fun() {
  Global* g = shared().global;
  if (!g) return;
  if (Node* a = g->canvas_need("Title/Play_Page/Alert")) a->set_active(false);
}

void Title::play_fun() {
  leave(true);
}
void Title::resume_fun() {
  leave(false);
}

void Title::leave(bool new_game) {
  Global* g = shared().global;
  if (!g) return;
  // While the title is still up, which the phone build's first advert relies on.
  if (g->build() == BuildKind::web) {
    g->play_web_ad();
  } else if (g->build() == BuildKind::phone) {
    if (auto* emp = g->EMP_Script.get()) emp->ShowBannerAds();
  }
  if (new_game) g->ResetData();
  Node* title = g->canvas_need("Title");
  if (!title) return;
  title->set_active(false);
  for (const char* path : {"Menu", "Bg1", "black", "inventory", "inventory/Boxes"}) {
    Node* n = g->canvas_need(path);
    if (!n) return;
    n->set_active(true);
  }
  g->Play_Sound("Bg_snd");
}

}  // namespace lodge
