#include "backends/headless/standin_page.hpp"

#include <algorithm>

namespace lodge {

bool StandInPage::call(const std::string& function) {
  calls_.push_back(function);
  return !missing_.contains(function);
}

PortalSdk::Subscription StandInPage::subscribe(Handlers handlers) {
  Subscription id = next_++;
  handlers_.emplace(id, std::move(handlers));
  return id;
}

void StandInPage::unsubscribe(Subscription subscription) {
  handlers_.erase(subscription);
}

void StandInPage::set_missing(const std::string& function, bool missing) {
  if (missing)
    missing_.insert(function);
  else
    missing_.erase(function);
}

int StandInPage::count(const std::string& function) const {
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), function));
}

}  // namespace lodge
