#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lodge {

// The phone's advert, dialog and sharing services: banner, interstitial and rewarded adverts,
// two-button alerts, toasts, the share sheet and the store-rating request.
//
// Nothing the kit reports arrives inside the call that caused it: a closed alert, a rewarded
// advert's end and every event come back on the frame thread between frames, when the backend
// delivers them, so a handler may touch the scene.
class MobileKit {
 public:
  enum class BannerPosition { top_left };
  enum class BannerSize { standard };

  // A dialog on screen. Set `on_close` to hear which button closed it: 0 or 1, or -1 when the
  // player dismissed it without a button. Left empty, the closing goes unheard.
  struct Dialog {
    std::function<void(int button)> on_close;
  };
  // The advert network and the placement that showed a rewarded advert.
  using RewardedEvent =
      std::function<void(const std::string& network, const std::string& placement)>;
  using Subscription = std::uint64_t;

  virtual ~MobileKit() = default;

  virtual bool initialized() const = 0;
  virtual void initialize() = 0;

  virtual bool interstitial_ready() const = 0;
  // Shows an interstitial if one is ready; otherwise nothing shows.
  virtual void show_interstitial() = 0;
  virtual void show_banner(BannerPosition position, BannerSize size) = 0;
  virtual bool rewarded_ready() const = 0;
  virtual void show_rewarded() = 0;
  virtual void load_rewarded() = 0;

  // A native two-button alert; null when the kit cannot show one (the caller then hears
  // nothing back).
  virtual std::shared_ptr<Dialog> show_alert(const std::string& title, const std::string& message,
                                             const std::string& button0,
                                             const std::string& button1) = 0;
  virtual void toast(const std::string& text) = 0;
  virtual void share_text(const std::string& text, const std::string& subject) = 0;
  // Captures the screen as it is drawn and offers it to the share sheet.
  virtual void share_screenshot(const std::string& file_name, const std::string& message,
                                const std::string& subject) = 0;
  virtual void request_rating() = 0;
  virtual void quit() = 0;

  // The rewarded advert's two endings that matter to the game: watched to the end, or skipped.
  virtual Subscription subscribe_rewarded(RewardedEvent completed, RewardedEvent skipped) = 0;
  virtual void unsubscribe_rewarded(Subscription subscription) = 0;

  // What the kit has to report (answers, events, adverts closing) reaches the game only here,
  // between frames, never inside the call that caused it. `now` is the game's clock, seconds.
  virtual void deliver(double now) = 0;
  // The game asked the app to close; no frame runs after it.
  virtual bool quit_requested() const = 0;
};

}  // namespace lodge
