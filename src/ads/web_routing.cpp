// The web build's advert routing. This host has no hosting page yet, so on the web build each
// call says so; on every other build they do nothing, as they should.
#include "engine/world.hpp"
#include "game/global.hpp"

namespace lodge {

void Global::check_website(int) {
  if (build() != BuildKind::web) return;
  world().log().warning("check_website: no hosting page on this host");
}

void Global::play_web_ad() {
  if (build() != BuildKind::web) return;
  world().log().warning("play_web_ad: no hosting page on this host");
}

void Global::skip_adfun() {
  if (build() != BuildKind::web) return;
  world().log().warning("skip_adfun: no hosting page on this host");
}

}  // namespace lodge
