// The web advert hint: a panel that slides in under the inventory when a puzzle first offers
// its skip button, saying the skip may show an advert, and slides away again.
#include "engine/world.hpp"
#include "game/global.hpp"

namespace lodge {

void Global::skip_ad_alert_show() {
  if (build() == BuildKind::phone || ad_alert_val) return;
  // A scene without the panel, or with it switched off, simply has no hint; a later skip
  // button tries again.
  Node* panel = canvas_find("inventory/ad_alert");
  if (!panel || !panel->active_in_hierarchy()) return;
  ad_alert_val = true;
  Tweens& tw = world().tweens();
  tw.local_move(*panel, {0, 4.1f, 0}, 0);
  tw.local_move(*panel, {0, 3.13f, 0}, 1.0f);
  tw.local_move(*panel, {0, 5, 0}, 1.0f).delay(5.0f);
  world().log().info("ad_alert......................");
  invoke(&Global::ad_alert_hide, 10.0f);
}

void Global::ad_alert_hide() {
  if (Node* panel = canvas_find("inventory/ad_alert")) panel->set_active(false);
}

}  // namespace lodge
