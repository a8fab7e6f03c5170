#include "backends/web/web_page.hpp"

#include <array>

#include "backends/common/memory_log.hpp"
#include "backends/web/web_js.hpp"

namespace lodge {

bool WebPage::known(const std::string& function) {
  static const std::array<const char*, 5> names = {"SyncFiles", "gd_ad_fun", "a4g_ad_fun",
                                                   "adinplay_ad_fun", "cpm_ad_fun"};
  for (const char* n : names)
    if (function == n) return true;
  return false;
}

bool WebPage::call(const std::string& function) {
  if (!known(function)) return false;
  if (function == "SyncFiles") {
    // The write-back itself is the runtime's: once after the frame, however many saves.
    sync_wanted_ = true;
    return true;
  }
  return lodge_web_page_call(function.c_str()) != 0;
}

void WebPage::flush_files() {
  if (!sync_wanted_) return;
  sync_wanted_ = false;
  lodge_web_page_call("SyncFiles");
}

PortalSdk::Subscription WebPage::subscribe(Handlers handlers) {
  Subscription id = next_++;
  handlers_[id] = std::move(handlers);
  return id;
}

void WebPage::show_ad() {
  lodge_web_portal_call("showAd");
}
void WebPage::show_rewarded_ad() {
  lodge_web_portal_call("showRewardedAd");
}
void WebPage::preload_rewarded_ad() {
  lodge_web_portal_call("preloadRewardedAd");
}

bool WebPage::portal_event(const std::string& name, int value) {
  using Member = std::function<void()> Handlers::*;
  Member member = name == "resumed"            ? &Handlers::resumed
                  : name == "paused"           ? &Handlers::paused
                  : name == "rewarded_success" ? &Handlers::rewarded_success
                  : name == "rewarded_failure" ? &Handlers::rewarded_failure
                                               : nullptr;
  if (!member && name != "rewarded_preloaded") return false;
  int loaded = value ? 1 : 0;
  events_.push_back([this, member, loaded] {
    // A handler may unsubscribe while the event goes round: the list is copied first.
    auto handlers = handlers_;
    for (auto& [id, h] : handlers) {
      if (member && h.*member) (h.*member)();
      if (!member && h.rewarded_preloaded) h.rewarded_preloaded(loaded);
    }
  });
  return true;
}

void WebPage::kiln_call(const std::string& domain) {
  // The game bounds and cleans the domain itself; only what it could ever keep is held here.
  report_site(page_text(domain, 253));
}

void WebPage::deliver() {
  deliver_sites();
  while (!events_.empty()) {
    auto e = std::move(events_.front());
    events_.pop_front();
    e();
  }
}

bool WebOpener::open(const std::string& url) {
  if (!is_web_address(url)) return false;
  return lodge_web_open(url.c_str()) != 0;
}

void ConsoleLog::write(LogLevel level, std::string_view line) {
  std::string text = std::string("[") + level_name(level) + "] ";
  text.append(line);
  lodge_web_log(level == LogLevel::error ? 2 : level == LogLevel::warning ? 1 : 0, text.c_str());
}

}  // namespace lodge
