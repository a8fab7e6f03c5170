#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace lodge {

// The web page that hosts the web build: the functions of its page-script module, called by
// name with no arguments, and the site the page says it is on. Whatever the page does is the
// page's: a function that is missing or fails is reported as false, never stops the game, and
// no call ever carries script text.
class Page {
 public:
  using SiteSubscription = std::uint64_t;
  using SiteHandler = std::function<void(const std::string& domain)>;

  virtual ~Page() = default;
  // Calls `function` ("SyncFiles", "gd_ad_fun", ...); false when the page has no such function
  // or it failed.
  virtual bool call(const std::string& function) = 0;

  // `handler` hears each site the page names (its call of `kiln_call`), at a delivery.
  SiteSubscription subscribe_site(SiteHandler handler) {
    site_handlers_[next_site_] = std::move(handler);
    return next_site_++;
  }
  void unsubscribe_site(SiteSubscription subscription) { site_handlers_.erase(subscription); }
  // Hands over what the page sent since the last delivery. The session calls it between
  // frames, so a handler may touch the scene; a site nobody hears of is dropped.
  virtual void deliver() { deliver_sites(); }

 protected:
  // The page named `domain` as its site; it waits for the next delivery.
  void report_site(std::string domain) { sites_.push_back(std::move(domain)); }
  void drop_site_handlers() { site_handlers_.clear(); }
  void deliver_sites() {
    while (!sites_.empty()) {
      const std::string domain = std::move(sites_.front());
      sites_.pop_front();
      // A handler may unsubscribe while the report goes round: the list is copied first.
      auto handlers = site_handlers_;
      for (auto& [id, h] : handlers) h(domain);
    }
  }

 private:
  std::map<SiteSubscription, SiteHandler> site_handlers_;
  SiteSubscription next_site_ = 1;
  std::deque<std::string> sites_;
};

// Text from the page as the game keeps it: whole UTF-8 characters, at most `max_characters`
// of them (a character is a code point, so a two-byte letter or an emoji counts one and is
// never split), without control characters (U+0000 to U+001F, U+007F to U+009F; NUL
// included) and without bytes that are no character. The page's own side cuts the same way
// before the text enters the game; this keeps the game safe from any other caller.
inline std::string page_text(std::string_view text, std::size_t max_characters) {
  std::string out;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size() && kept < max_characters;) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80         ? 1
                          : (lead >> 5) == 6  ? 2
                          : (lead >> 4) == 14 ? 3
                          : (lead >> 3) == 30 ? 4
                                              : 0;
    std::uint32_t cp = n == 1 ? lead : n == 2 ? lead & 0x1fu : n == 3 ? lead & 0x0fu : lead & 0x07u;
    bool whole = n != 0 && i + n <= text.size();
    for (std::size_t k = 1; whole && k < n; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      whole = (b >> 6) == 2;
      cp = (cp << 6) | (b & 0x3fu);
    }
    // Shortest forms only, and no surrogate halves or values past Unicode's last.
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    whole = whole && cp >= kLeast[n] && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
    if (!whole) {
      ++i;  // a stray byte: dropped, and the next one read afresh
      continue;
    }
    if (!(cp < 0x20 || (cp >= 0x7f && cp <= 0x9f))) {
      out.append(text.substr(i, n));
      ++kept;
    }
    i += n;
  }
  return out;
}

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
