#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "platform/log.hpp"
#include "platform/page.hpp"
#include "platform/url_opener.hpp"

namespace lodge {

// The hosting page: its page-script functions, called by name from a fixed list (never any
// text of the game's or a download's as script), and the portal SDK's operations and events.
// The page's events wait for the frame loop and reach the game between frames.
class WebPage : public Page, public PortalSdk {
 public:
  // The page functions the game may call.
  static bool known(const std::string& function);

  bool call(const std::string& function) override;

  Subscription subscribe(Handlers handlers) override;
  void unsubscribe(Subscription subscription) override { handlers_.erase(subscription); }
  void show_ad() override;
  void show_rewarded_ad() override;
  void preload_rewarded_ad() override;

  // An event of the portal SDK ("resumed", "paused", "rewarded_success", "rewarded_failure",
  // "rewarded_preloaded" with 1 or 0); false for any other name.
  bool portal_event(const std::string& name, int value);
  // A call of `kiln_call(domain)` from the page.
  void kiln_call(const std::string& domain);
  // The sites the page named, then the SDK's events, in the order they came in each.
  void deliver() override;
  // Saves since the last frame are written back to the browser's store once.
  void sync_files() { sync_wanted_ = true; }
  void flush_files();

 private:
  std::map<Subscription, Handlers> handlers_;
  Subscription next_ = 1;
  std::deque<std::function<void()>> events_;
  bool sync_wanted_ = false;
};

// Opens addresses in a new tab, without giving it this page (noopener); http and https only.
class WebOpener : public UrlOpener {
 public:
  bool open(const std::string& url) override;
};

// Log lines on the browser's console, "[info] text".
class ConsoleLog : public Log {
 public:
  void write(LogLevel level, std::string_view line) override;
};

}  // namespace lodge
