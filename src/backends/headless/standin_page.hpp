#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/page.hpp"

namespace lodge {

// The hosting page of the web build where there is none (`lodge run --build web`, tests): it
// records every page function the game calls and every call of the portal SDK, and has every
// function but those a script takes away. A stand-in of our own, no browser behind it.
class StandInPage : public Page, public PortalSdk {
 public:
  bool call(const std::string& function) override;

  Subscription subscribe(Handlers handlers) override;
  void unsubscribe(Subscription subscription) override;
  void show_ad() override { calls_.push_back("sdk.showAd"); }
  void show_rewarded_ad() override { calls_.push_back("sdk.showRewardedAd"); }
  void preload_rewarded_ad() override { calls_.push_back("sdk.preloadRewardedAd"); }

  // The page names `domain` as its site (its call of `kiln_call`); the game hears of it at the
  // next delivery, as from a browser's page.
  void name_site(const std::string& domain) { report_site(domain); }
  // The page lacks `function` from now on (or has it again).
  void set_missing(const std::string& function, bool missing);
  // Every call, in order, including those to missing functions.
  const std::vector<std::string>& calls() const { return calls_; }
  int count(const std::string& function) const;
  std::size_t subscriptions() const { return handlers_.size(); }
  // A new page load: the subscriptions of the old game go; the record stays.
  void restart() {
    handlers_.clear();
    drop_site_handlers();
  }

 private:
  std::set<std::string> missing_;
  std::vector<std::string> calls_;
  std::map<Subscription, Handlers> handlers_;
  Subscription next_ = 1;
};

}  // namespace lodge
