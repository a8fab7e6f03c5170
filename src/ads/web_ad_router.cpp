#include "ads/web_ad_router.hpp"

#include <algorithm>

#include "engine/behaviour.hpp"
#include "engine/json_helper.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"
#include "platform/http.hpp"
#include "platform/page.hpp"

namespace lodge {

namespace {
// The list is a few names per network: anything larger is not one.
constexpr std::size_t kMaxListBytes = 64u << 10;
// The longest host name there is, in characters; the page's word is cut there.
constexpr std::size_t kMaxDomain = 253;

bool contains(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}
}  // namespace

void call_page_function(World& world, const char* function) {
  Page* page = world.services().page;
  if (!page || !page->call(function))
    world.log().warning(std::string("page: the hosting page has no working ") + function +
                        "; the game goes on");
}

World& WebAdRouter::world() const {
  return owner_.world();
}

bool WebAdRouter::on_web() const {
  return world().services().build == BuildKind::web;
}

void WebAdRouter::later(float seconds, void (WebAdRouter::*fn)()) {
  owner_.invoke_fn([this, fn] { (this->*fn)(); }, seconds);
}

void WebAdRouter::check_website(int val) {
  if (!on_web()) return;
  Http* http = world().services().http;
  const std::string url = val == 1 ? ad_list_fallback_url : ad_list_url;
  if (!http) {
    Http::Response none;
    none.error = "no downloads on this host";
    return list_arrived(val, url, none);
  }
  // The answer may come after the scene is gone, and with it this router.
  http->get(
      url,
      [node = NodeRef(&owner_.node()), this, val, url](const Http::Response& r) {
        if (node) list_arrived(val, url, r);
      },
      kMaxListBytes);
}

void WebAdRouter::list_arrived(int val, const std::string& url, const Http::Response& r) {
  if (!r.error.empty()) {
    // Only a network failure tries the other address; an error page is an answer, read like
    // a list.
    world().log().info("not_load_json");
    if (val == 0) check_website(1);
    ad_json = false;
    return;
  }
  auto list = JsonHelper::GetArray<WebNames>(r.text());
  // Routing reads the list's first entry: a list without one is no list, and adverts take the
  // no-list path.
  if (!list || list->empty()) {
    world().log().warning("advert list: " + url + " holds no list of advert sites (status " +
                          std::to_string(r.status) + ")");
    ad_json = false;
    return;
  }
  ad_json = true;
  web_names = std::move(*list);
  world().log().info("json_loaded");
  const WebNames& w = web_names[0];
  if (contains(w.gd_websites, website_name))
    world().log().info("apply_run_gd_ad");
  else if (contains(w.cpm_websites, website_name))
    world().log().info("apply_run_cpm");
  else if (contains(w.a4g_websites, website_name))
    world().log().info("apply_run_a4g_ad");
  else if (contains(w.adinplay_websites, website_name))
    world().log().info("apply_run_adinplay_ad");
}

void WebAdRouter::kiln_call(const std::string& domain) {
  // Page input: bounded, and no control characters into the log or the comparisons.
  const std::string d = page_text(domain, kMaxDomain);
  world().log().info("domain_name" + d);
  website_name = d;
}

void WebAdRouter::play_web_ad() {
  if (!on_web()) return;
  Log& log = world().log();
  World& w = world();
  log.info("web_name..." + website_name);
  log.info("kiln_new_v1....ad_controller_v8");
  if (!ad_json || web_names.empty()) {
    log.info("json_fail_run_gd_ad");
    later(10.0f, &WebAdRouter::gd_ads_calling);
    return;
  }
  const WebNames& n = web_names[0];
  if (contains(n.gd_websites, website_name)) {
    log.info("run_gd_ad");
    later(10.0f, &WebAdRouter::gd_ads_calling);
  } else if (contains(n.cpm_websites, website_name)) {
    log.info("run_cpm");
    call_page_function(w, "cpm_ad_fun");
  } else if (contains(n.a4g_websites, website_name)) {
    log.info("run_a4g_ad");
    call_page_function(w, "a4g_ad_fun");
  } else if (contains(n.adinplay_websites, website_name)) {
    log.info("run_adinplay_ad");
    call_page_function(w, "adinplay_ad_fun");
  } else if (contains(n.others_ad, "gd_websites")) {
    log.info("other_gd_ad");
    // Every call starts its own repeating timer, beside any started before.
    later(20.0f, &WebAdRouter::repeat_gd_ads);
  } else if (contains(n.others_ad, "cpm_websites")) {
    log.info("other_run_cpm");
    call_page_function(w, "cpm_ad_fun");
  } else if (contains(n.others_ad, "a4g_websites")) {
    log.info("other_run_a4g_ad");
    call_page_function(w, "a4g_ad_fun");
  } else if (contains(n.others_ad, "adinplay_websites")) {
    log.info("other_run_adinplay_ad");
    call_page_function(w, "adinplay_ad_fun");
  } else {
    log.info("other_run_error_a4g_ad");
    call_page_function(w, "a4g_ad_fun");
  }
}

void WebAdRouter::repeat_gd_ads() {
  gd_ads_calling();
  later(300.0f, &WebAdRouter::repeat_gd_ads);
}

void WebAdRouter::gd_ads_calling() {
  world().log().info("gd...playing");
  call_page_function(world(), "gd_ad_fun");
}

void WebAdRouter::skip_adfun() {
  if (!on_web()) return;
  gd_ads_calling();
}

void WebAdRouter::show_skip_hint(Node* panel) {
  if (world().services().build == BuildKind::phone || ad_alert_val) return;
  if (!panel || !panel->active_in_hierarchy()) return;
  ad_alert_val = true;
  Tweens& tw = world().tweens();
  tw.local_move(*panel, {0, 4.1f, 0}, 0);
  tw.local_move(*panel, {0, 3.13f, 0}, 1.0f);
  tw.local_move(*panel, {0, 5, 0}, 1.0f).delay(5.0f);
  world().log().info("ad_alert......................");
  // The controller's "ad_alert_hide", which a scene may also call.
  owner_.invoke("ad_alert_hide", 10.0f);
}

}  // namespace lodge
