// The web build's advert routing: the advert-controller list says, per advert network, which
// hosting sites use it; an advert due goes to the hosting page's function of the network that
// lists this site.
#include <algorithm>

#include "engine/world.hpp"
#include "game/global.hpp"
#include "platform/http.hpp"
#include "platform/page.hpp"
#include "screens/json_helper.hpp"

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

void Global::check_website(int val) {
  if (build() != BuildKind::web) return;
  Http* http = world().services().http;
  const std::string url = val == 1 ? ad_list_fallback_url : ad_list_url;
  if (!http) {
    Http::Response none;
    none.error = "no downloads on this host";
    return list_arrived(val, url, none);
  }
  http->get(
      url,
      while_alive(*this,
                  [val, url](Global& g, const Http::Response& r) { g.list_arrived(val, url, r); }),
      kMaxListBytes);
}

void Global::list_arrived(int val, const std::string& url, const Http::Response& r) {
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

void Global::kiln_call(const std::string& domain) {
  // Page input: bounded, and no control characters into the log or the comparisons.
  const std::string d = page_text(domain, kMaxDomain);
  world().log().info("domain_name" + d);
  website_name = d;
}

void Global::page_call(const char* function) {
  Page* page = world().services().page;
  if (!page || !page->call(function))
    world().log().warning(std::string("page: the hosting page has no working ") + function +
                          "; the game goes on");
}

void Global::play_web_ad() {
  if (build() != BuildKind::web) return;
  Log& log = world().log();
  log.info("web_name..." + website_name);
  log.info("kiln_new_v1....ad_controller_v8");
  if (!ad_json || web_names.empty()) {
    log.info("json_fail_run_gd_ad");
    invoke(&Global::gd_ads_calling, 10.0f);
    return;
  }
  const WebNames& w = web_names[0];
  if (contains(w.gd_websites, website_name)) {
    log.info("run_gd_ad");
    invoke(&Global::gd_ads_calling, 10.0f);
  } else if (contains(w.cpm_websites, website_name)) {
    log.info("run_cpm");
    page_call("cpm_ad_fun");
  } else if (contains(w.a4g_websites, website_name)) {
    log.info("run_a4g_ad");
    page_call("a4g_ad_fun");
  } else if (contains(w.adinplay_websites, website_name)) {
    log.info("run_adinplay_ad");
    page_call("adinplay_ad_fun");
  } else if (contains(w.others_ad, "gd_websites")) {
    log.info("other_gd_ad");
    // Every call starts its own repeating timer, beside any started before.
    invoke(&Global::repeat_gd_ads, 20.0f);
  } else if (contains(w.others_ad, "cpm_websites")) {
    log.info("other_run_cpm");
    page_call("cpm_ad_fun");
  } else if (contains(w.others_ad, "a4g_websites")) {
    log.info("other_run_a4g_ad");
    page_call("a4g_ad_fun");
  } else if (contains(w.others_ad, "adinplay_websites")) {
    log.info("other_run_adinplay_ad");
    page_call("adinplay_ad_fun");
  } else {
    log.info("other_run_error_a4g_ad");
    page_call("a4g_ad_fun");
  }
}

void Global::repeat_gd_ads() {
  gd_ads_calling();
  invoke(&Global::repeat_gd_ads, 300.0f);
}

void Global::gd_ads_calling() {
  world().log().info("gd...playing");
  page_call("gd_ad_fun");
}

void Global::skip_adfun() {
  if (build() != BuildKind::web) return;
  gd_ads_calling();
}

}  // namespace lodge
