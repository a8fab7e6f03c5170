#pragma once

// The web build's advert routing: the advert-controller list says, per advert network, which
// hosting sites use it; an advert due goes to the hosting page's function of the network that
// lists this site. With it, the hint that a puzzle's skip may show an advert.
//
// The controller holds one and lists its settings under the controller's own scene keys; the
// delayed calls it makes belong to the controller's behaviour, so they end with its node.

#include <string>
#include <vector>

#include "engine/fields.hpp"
#include "platform/http.hpp"

namespace lodge {

class Behaviour;
class Node;
class World;

// A page function by name; one that is missing or fails is logged and the game goes on.
void call_page_function(World& world, const char* function);

class WebAdRouter {
 public:
  // One entry of the advert-controller list.
  struct WebNames {
    std::string gd_websites, a4g_websites, adinplay_websites, cpm_websites, others_ad;
    void describe(Fields& f) {
      f.add("gd_websites", gd_websites).add("a4g_websites", a4g_websites);
      f.add("adinplay_websites", adinplay_websites).add("cpm_websites", cpm_websites);
      f.add("others_ad", others_ad);
    }
  };

  explicit WebAdRouter(Behaviour& owner) : owner_(owner) {}
  WebAdRouter(const WebAdRouter&) = delete;
  WebAdRouter& operator=(const WebAdRouter&) = delete;

  // The list; routing reads its first entry only.
  std::vector<WebNames> web_names;
  std::string website_name = "hollowlodge.games";
  // Where the advert-controller list is: the portal distributor's file server, and the
  // maker's own portal, tried once when the first cannot be reached.
  std::string ad_list_url = "https://files.portal.example/hollowlodge/ad_controller.json";
  std::string ad_list_fallback_url = "https://hollowlodge.games/ad_controller.json";
  bool ad_json = false;       // the list has been received
  bool ad_alert_val = false;  // the skip hint has been shown

  // Downloads the list from address `val` (0 the first, 1 the fallback); web build only.
  void check_website(int val);
  // The hosting page reports the site it is on.
  void kiln_call(const std::string& domain);
  void play_web_ad();
  void gd_ads_calling();
  void skip_adfun();
  // The hint `panel` slides in under the inventory and away again, once per run; not on a
  // phone. A scene without the panel, or with it switched off, has no hint, and a later skip
  // button tries again.
  void show_skip_hint(Node* panel);

 private:
  World& world() const;
  bool on_web() const;
  void list_arrived(int val, const std::string& url, const Http::Response& r);
  void repeat_gd_ads();
  // Runs `fn` on this router after `seconds`, while the controller's node lives.
  void later(float seconds, void (WebAdRouter::*fn)());

  Behaviour& owner_;
};

}  // namespace lodge
