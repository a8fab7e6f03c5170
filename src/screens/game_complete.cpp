#include "screens/game_complete.hpp"

#include <algorithm>

#include "engine/json_helper.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"
#include "game/global.hpp"
#include "platform/url_opener.hpp"
#include "screens/button_extension.hpp"
#include "screens/completion.hpp"

namespace lodge {

namespace {
// How much of an icon shows while it opens nothing.
constexpr float kIdleIconAlpha = 0.35f;
}  // namespace

void GameComplete::describe(Fields& f) {
  f.add("more_games_url", more_games_url).add("portal_url", portal_url);
  f.add("social_url", social_url);
  f.operation("more_game", &GameComplete::more_game);
  f.operation("fb_fun", &GameComplete::fb_fun);
  f.operation("title_fun", &GameComplete::title_fun);
}

Http* GameComplete::http() const {
  return world().services().http;
}

void GameComplete::start() {
  Global* g = Global::of(*this);
  if (!g) return;
  if (g->build() == BuildKind::web) g->play_web_ad();
  if (Node* score = node().child("Score"); score && score->text())
    score->text()->text = std::to_string(g->Score);
  else
    world().log().error(node().path() + ": no text field \"Score\" for the score");
  g->ResetData();
  fade_icons();
  GetGames();
  // Its buttons would stay pressable under the screen, and a press would save the state just
  // reset, offering to resume an empty game at the next start.
  if (Node* menu = g->canvas_find("Menu")) menu->set_active(false);
}

void GameComplete::fade_icons() {
  for (std::size_t i = 0; i < own_alpha_.size(); ++i) {
    Node* slot = node().child("game" + std::to_string(i + 1));
    Sprite* sp = slot ? slot->sprite() : nullptr;
    own_alpha_[i] = sp ? sp->alpha() : 1.0f;
    if (sp) sp->set_alpha(own_alpha_[i] * kIdleIconAlpha);
  }
}

void GameComplete::icon_live(Node& slot, std::size_t i) {
  if (world().services().build != BuildKind::web || i >= own_alpha_.size()) return;
  if (Sprite* sp = slot.sprite()) sp->set_alpha(own_alpha_[i]);
}

void GameComplete::update() {
  if (completion::back_leads_to_title(*this)) title_fun();
}

void GameComplete::title_fun() {
  completion::to_title(*this);
}

void GameComplete::on_destroy() {
  if (Http* h = http(); h && pending_) h->cancel(pending_);
  pending_ = 0;
}

void GameComplete::GetGames() {
  Http* h = http();
  if (!h || more_games_url.empty()) return;  // nothing to download from: the scene's own icons
  pending_ = h->get(
      more_games_url,
      while_alive(*this, [](GameComplete& self, const Http::Response& r) { self.list_arrived(r); }),
      kMaxListBytes);
}

void GameComplete::list_arrived(const Http::Response& r) {
  pending_ = 0;
  Log& log = world().log();
  if (!r.ok()) {
    log.warning("more games: no list from " + more_games_url + " (" +
                (r.error.empty() ? "status " + std::to_string(r.status) : r.error) + ")");
    return;
  }
  auto games = JsonHelper::GetArray<Game>(r.text());
  if (!games) {
    log.warning("more games: " + more_games_url + " is not a JSON list of games");
    return;
  }
  allGames = std::move(*games);
  GetGamesIcones(0);
}

void GameComplete::GetGamesIcones(std::size_t i) {
  Http* h = http();
  if (!h) return;
  for (; i < allGames.size() && i < static_cast<std::size_t>(kIcons); ++i) {
    const std::string& url = allGames[i].IconUrl;
    if (is_web_address(url)) {
      pending_ = h->get(
          url,
          while_alive(
              *this, [i](GameComplete& self, const Http::Response& r) { self.icon_arrived(i, r); }),
          kMaxIconBytes);
      return;
    }
    world().log().warning("more games: icon " + std::to_string(i + 1) +
                          " is not at a web address; skipped");
  }
}

void GameComplete::icon_arrived(std::size_t i, const Http::Response& r) {
  pending_ = 0;
  Http* h = http();
  Node* slot = node().child("game" + std::to_string(i + 1));
  if (!slot) {
    world().log().error(node().path() + ": no child \"game" + std::to_string(i + 1) + "\"");
  } else if (!r.ok() || !h) {
    world().log().warning("more games: no icon from " + allGames[i].IconUrl);
  } else {
    // The icon takes the place of the scene's own picture and fits inside it, so a download of
    // any size lands where the screen was laid out for it.
    Sprite* sprite = slot->sprite();
    const Picture* own = sprite ? sprite->picture : nullptr;
    Vec2 pivot{0, 0};
    float ppu = 10;
    auto size = h->picture_size(r.body);
    if (size && size->first > 0 && size->second > 0 && own && own->width > 0 && own->height > 0) {
      Vec2 room = own->world_size();
      pivot = own->pivot;
      ppu = std::max(static_cast<float>(size->first) / room.x,
                     static_cast<float>(size->second) / room.y);
    }
    auto icon = h->decode_picture(r.body, pivot, ppu, kMaxIconSide);
    if (!icon || !sprite) {
      world().log().warning("more games: icon " + std::to_string(i + 1) + " from " +
                            allGames[i].IconUrl + " is not a picture of at most " +
                            std::to_string(kMaxIconSide) + " x " + std::to_string(kMaxIconSide));
    } else {
      allGames[i].Icon = icon;
      sprite->picture = icon.get();
      ButtonExtension::AddEventListener<int>(
          *slot, static_cast<int>(i),
          while_alive(*this, [](GameComplete& self, int index) { self.ItemClicked(index); }));
      icon_live(*slot, i);
    }
  }
  GetGamesIcones(i + 1);
}

void GameComplete::open_on_page(const std::string& url, const char* what) {
  if (world().services().build != BuildKind::web) return;
  UrlOpener* opener = world().services().opener;
  // The address goes to the opener as a value: whatever a downloaded list holds, it is never
  // part of a script.
  if (!opener || !opener->open(url))
    world().log().warning(std::string(what) + ": not opened, not a web address: " + url);
}

void GameComplete::ItemClicked(int itemIndex) {
  if (itemIndex < 0 || static_cast<std::size_t>(itemIndex) >= allGames.size()) return;
  open_on_page(allGames[static_cast<std::size_t>(itemIndex)].Gameurl, "more games");
}

void GameComplete::more_game() {
  open_on_page(portal_url, "more_game");
}

void GameComplete::fb_fun() {
  open_on_page(social_url, "fb_fun");
}

}  // namespace lodge
