#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.hpp"
#include "engine/behaviour.hpp"
#include "platform/http.hpp"

namespace lodge {

// The completion screen of the web build and every build but the phone's: the score, a fresh
// save for the next start, and the maker's other games, downloaded with their icons and opened
// by a tap on the web page.
class GameComplete : public Behaviour {
 public:
  static constexpr const char* type_name = "GameComplete";

  struct Game {
    std::string Gameurl;
    std::shared_ptr<const Picture> Icon;
    std::string IconUrl;
    void describe(Fields& f) { f.add("Gameurl", Gameurl).add("IconUrl", IconUrl); }
  };

  // Downloads are outside input: these bound what one may cost.
  static constexpr std::size_t kMaxListBytes = 64u << 10;
  static constexpr std::size_t kMaxIconBytes = 1u << 20;
  static constexpr int kMaxIconSide = 1024;
  static constexpr int kIcons = 4;

  // Where the list of more games is, and the maker's portal and social pages.
  std::string more_games_url;
  std::string portal_url;
  std::string social_url;

  std::vector<Game> allGames;

  void describe(Fields& f) override;
  void start() override;
  void update() override;
  void on_destroy() override;

  void GetGames();
  void GetGamesIcones(std::size_t i);
  void ItemClicked(int itemIndex);
  void more_game();
  void fb_fun();
  // The way on: back to the title, where only a new game is left to start.
  void title_fun();

 private:
  void list_arrived(const Http::Response& r);
  void icon_arrived(std::size_t i, const Http::Response& r);
  // Opens an address for the player, on the web page only: elsewhere there is no page to open
  // it from.
  void open_on_page(const std::string& url, const char* what);
  Http* http() const;
  // An icon that opens nothing (none downloaded, or no web page to open it from) is drawn
  // faded, so the row does not look like dead buttons; it takes back the scene's own alpha
  // once it opens its game.
  void fade_icons();
  void icon_live(Node& slot, std::size_t i);
  std::array<float, kIcons> own_alpha_{};
  Http::Request pending_ = 0;
};

}  // namespace lodge
