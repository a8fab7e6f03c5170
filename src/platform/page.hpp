#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lodge {

// The web page that hosts the web build: the functions of its page-script module, called by
// name with no arguments. Whatever the page does is the page's: a function that is missing or
// fails is reported as false, never stops the game, and no call ever carries script text.
class Page {
 public:
  virtual ~Page() = default;
  // Calls `function` ("SyncFiles", "gd_ad_fun", ...); false when the page has no such function
  // or it failed.
  virtual bool call(const std::string& function) = 0;
};

// The portal distributor's advert SDK in the hosting page, and the events it sends the game.
class PortalSdk {
 public:
  struct Handlers {
    std::function<void()> resumed, paused, rewarded_success, rewarded_failure;
    std::function<void(int loaded)> rewarded_preloaded;  // 1 loaded, 0 not
  };
  using Subscription = std::uint64_t;
  virtual ~PortalSdk() = default;
  virtual Subscription subscribe(Handlers handlers) = 0;
  virtual void unsubscribe(Subscription subscription) = 0;
  virtual void show_ad() = 0;
  virtual void show_rewarded_ad() = 0;
  virtual void preload_rewarded_ad() = 0;
};

}  // namespace lodge
