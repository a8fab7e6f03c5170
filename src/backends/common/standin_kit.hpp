#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mobile_kit.hpp"

namespace lodge {

// The phone kit of this host. No advert network and no native dialogs exist here, so this is a
// layer of our own: adverts, alerts, toasts, the share sheet and the rating request become
// panels that a script answers (`lodge run --build phone`) or that the window draws for the
// player to answer (`lodge play --build phone`). It shows no real advert and uses no network.
// Every call is recorded, in order, for tests and scripts to read.
class StandInKit : public MobileKit {
 public:
  enum class Format { interstitial, rewarded, banner };
  // How a rewarded advert ends: watched to the end, skipped, closed early without a word to
  // the game, or failing to show at all.
  enum class RewardedEnd { completed, skipped, closed, failed };
  enum class PanelKind { alert, interstitial, rewarded, share, rating };

  // Something of the kit's on screen, newest last.
  struct Panel {
    PanelKind kind = PanelKind::alert;
    std::string title, message;
    std::string button0, button1;    // alerts only
    std::shared_ptr<Dialog> dialog;  // alerts only
    std::uint64_t id = 0;
  };
  struct Toast {
    std::string text;
    double shown_at = 0;  // game seconds
  };

  struct Options {
    // Adverts, share sheets and the rating request end by themselves at the next delivery,
    // as a script cannot look at them. The window leaves them to the player.
    bool self_closing = true;
    double load_seconds = 1.0;  // how long loading a rewarded advert takes
  };

  StandInKit() : StandInKit(Options{}) {}
  explicit StandInKit(Options options);

  // --- MobileKit ---
  bool initialized() const override { return initialized_; }
  void initialize() override;
  bool interstitial_ready() const override;
  void show_interstitial() override;
  void show_banner(BannerPosition position, BannerSize size) override;
  bool rewarded_ready() const override;
  void show_rewarded() override;
  void load_rewarded() override;
  std::shared_ptr<Dialog> show_alert(const std::string& title, const std::string& message,
                                     const std::string& button0,
                                     const std::string& button1) override;
  void toast(const std::string& text) override;
  void share_text(const std::string& text, const std::string& subject) override;
  void share_screenshot(const std::string& file_name, const std::string& message,
                        const std::string& subject) override;
  void request_rating() override;
  void quit() override;
  Subscription subscribe_rewarded(RewardedEvent completed, RewardedEvent skipped) override;
  void unsubscribe_rewarded(Subscription subscription) override;

  // --- driven by a script or by the player in the window ---
  // Whether an advert of `format` is ready, from `after` seconds on (0: at once).
  void set_ready(Format format, bool ready, double after = 0);
  void set_load_fails(bool fails) { load_fails_ = fails; }
  // How the next rewarded adverts end when they close by themselves.
  void set_rewarded_end(RewardedEnd end) { rewarded_end_ = end; }
  RewardedEnd rewarded_end() const { return rewarded_end_; }
  // Whether an advert of `format` is ready now.
  bool ready(Format format) const;
  // Closes the newest open alert with button 0 or 1, or -1 for a dismissal; false when none is
  // open.
  bool answer(int button);
  // Closes the newest panel that is not an alert; a rewarded advert ends as `end`. False when
  // there is none.
  bool close_panel(RewardedEnd end);
  // Between frames: panels that close by themselves close, scheduled readiness comes, and the
  // callbacks and events that came back since the last delivery run. `now` is the game's
  // clock in seconds.
  void deliver(double now) override;
  // The app starts again: what was on screen and every subscription go; the readiness the
  // script set and the record of calls stay.
  void restart();

  // --- what the game asked ---
  // One line per call, in order: "show_interstitial", "alert \"Exit Game\" ...".
  const std::vector<std::string>& calls() const { return calls_; }
  // How many were shown or asked: interstitial, banner, rewarded, dialog, toast, share,
  // rating, quit, load.
  int count(const std::string& what) const;
  const std::vector<Panel>& panels() const { return panels_; }
  const Panel* open_alert() const;
  bool banner_shown() const { return banner_; }
  const std::vector<Toast>& toasts() const { return toasts_; }
  // The text of the last share, or the file name and message of a shared screenshot.
  const std::string& last_share() const { return last_share_; }
  bool quit_requested() const override { return quit_; }
  double now() const { return now_; }

  static const char* format_name(Format f);
  static const char* end_name(RewardedEnd e);

 private:
  struct Scheduled {
    Format format;
    bool ready;
    double at;
  };
  struct Subscriber {
    Subscription id;
    RewardedEvent completed, skipped;
  };

  void record(std::string line) { calls_.push_back(std::move(line)); }
  void open_panel(Panel p);
  void end_rewarded(RewardedEnd end);

  Options options_;
  bool initialized_ = false;
  bool banner_ = false;
  bool load_fails_ = false;
  bool quit_ = false;
  RewardedEnd rewarded_end_ = RewardedEnd::completed;
  double now_ = 0;
  std::uint64_t next_panel_ = 1;
  std::map<Format, bool> ready_;
  Subscription next_subscription_ = 1;
  std::vector<Subscriber> subscribers_;
  std::vector<Scheduled> scheduled_;
  std::vector<Panel> panels_;
  std::vector<Toast> toasts_;
  std::vector<std::function<void()>> outbox_;
  std::vector<std::string> calls_;
  std::map<std::string, int, std::less<>> counts_;
  std::string last_share_;
};

}  // namespace lodge
