#include "backends/common/standin_kit.hpp"

#include <algorithm>

namespace lodge {

namespace {
std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}
}  // namespace

StandInKit::StandInKit(Options options) : options_(options) {}

const char* StandInKit::format_name(Format f) {
  switch (f) {
    case Format::interstitial:
      return "interstitial";
    case Format::rewarded:
      return "rewarded";
    case Format::banner:
      return "banner";
  }
  return "?";
}

const char* StandInKit::end_name(RewardedEnd e) {
  switch (e) {
    case RewardedEnd::completed:
      return "completed";
    case RewardedEnd::skipped:
      return "skipped";
    case RewardedEnd::closed:
      return "closed";
    case RewardedEnd::failed:
      return "failed";
  }
  return "?";
}

int StandInKit::count(const std::string& what) const {
  auto it = counts_.find(what);
  return it == counts_.end() ? 0 : it->second;
}

const StandInKit::Panel* StandInKit::open_alert() const {
  for (auto it = panels_.rbegin(); it != panels_.rend(); ++it)
    if (it->kind == PanelKind::alert) return &*it;
  return nullptr;
}

void StandInKit::initialize() {
  record("initialize");
  initialized_ = true;
}

bool StandInKit::ready(Format format) const {
  auto it = ready_.find(format);
  return it != ready_.end() && it->second;
}

bool StandInKit::interstitial_ready() const {
  return ready(Format::interstitial);
}

bool StandInKit::rewarded_ready() const {
  return ready(Format::rewarded);
}

void StandInKit::open_panel(Panel p) {
  p.id = next_panel_++;
  panels_.push_back(std::move(p));
}

void StandInKit::show_interstitial() {
  if (!interstitial_ready()) {
    record("show_interstitial: none ready, nothing shown");
    return;
  }
  record("show_interstitial");
  ++counts_["interstitial"];
  // The stand-in has the next one ready at once; a script says otherwise with `kit ready`.
  open_panel({PanelKind::interstitial, "Interstitial advert", "A stand-in: no advert network here",
              "", "", nullptr, 0});
}

void StandInKit::show_banner(BannerPosition, BannerSize) {
  record("show_banner top-left standard");
  ++counts_["banner"];
  banner_ = true;
}

void StandInKit::show_rewarded() {
  if (!rewarded_ready()) {
    record("show_rewarded: none ready, nothing shown");
    return;
  }
  record("show_rewarded");
  ++counts_["rewarded"];
  open_panel({PanelKind::rewarded, "Rewarded advert", "A stand-in: no advert network here", "", "",
              nullptr, 0});
}

void StandInKit::load_rewarded() {
  record("load_rewarded");
  ++counts_["load"];
  if (load_fails_) {
    double at = now_ + options_.load_seconds;
    scheduled_.push_back({Format::rewarded, false, at});
    outbox_.push_back([this] { record("load_rewarded: failed"); });
    return;
  }
  set_ready(Format::rewarded, true, options_.load_seconds);
}

std::shared_ptr<MobileKit::Dialog> StandInKit::show_alert(const std::string& title,
                                                          const std::string& message,
                                                          const std::string& button0,
                                                          const std::string& button1) {
  record("alert " + quoted(title) + " " + quoted(message) + " " + quoted(button0) + " " +
         quoted(button1));
  ++counts_["dialog"];
  auto dialog = std::make_shared<Dialog>();
  open_panel({PanelKind::alert, title, message, button0, button1, dialog, 0});
  return dialog;
}

void StandInKit::toast(const std::string& text) {
  record("toast " + quoted(text));
  ++counts_["toast"];
  toasts_.push_back({text, now_});
}

void StandInKit::share_text(const std::string& text, const std::string& subject) {
  record("share_text " + quoted(text) + " " + quoted(subject));
  ++counts_["share"];
  last_share_ = text;
  open_panel({PanelKind::share, "Share", text, "", "", nullptr, 0});
}

void StandInKit::share_screenshot(const std::string& file_name, const std::string& message,
                                  const std::string& subject) {
  record("share_screenshot " + quoted(file_name) + " " + quoted(message) + " " + quoted(subject));
  ++counts_["share"];
  last_share_ = file_name + ": " + message;
  open_panel(
      {PanelKind::share, "Share screenshot " + quoted(file_name), message, "", "", nullptr, 0});
}

void StandInKit::request_rating() {
  record("request_rating");
  ++counts_["rating"];
  open_panel({PanelKind::rating, "Rate this game", "A stand-in for the store's rating request", "",
              "", nullptr, 0});
}

void StandInKit::quit() {
  record("quit");
  ++counts_["quit"];
  quit_ = true;
}

MobileKit::Subscription StandInKit::subscribe_rewarded(RewardedEvent completed,
                                                       RewardedEvent skipped) {
  Subscription id = next_subscription_++;
  subscribers_.push_back({id, std::move(completed), std::move(skipped)});
  return id;
}

void StandInKit::unsubscribe_rewarded(Subscription subscription) {
  std::erase_if(subscribers_, [&](const Subscriber& s) { return s.id == subscription; });
}

void StandInKit::set_ready(Format format, bool ready, double after) {
  if (after <= 0) {
    ready_[format] = ready;
    return;
  }
  scheduled_.push_back({format, ready, now_ + after});
}

bool StandInKit::answer(int button) {
  auto it = std::find_if(panels_.rbegin(), panels_.rend(),
                         [](const Panel& p) { return p.kind == PanelKind::alert; });
  if (it == panels_.rend()) return false;
  record("alert " + quoted(it->title) + " closed with " +
         (button < 0 ? std::string("no button") : "button " + std::to_string(button)));
  std::shared_ptr<Dialog> dialog = it->dialog;
  panels_.erase(std::next(it).base());
  outbox_.push_back([dialog, button] {
    if (dialog && dialog->on_close) dialog->on_close(button);
  });
  return true;
}

void StandInKit::end_rewarded(RewardedEnd end) {
  record(std::string("rewarded ") + end_name(end));
  bool completed = end == RewardedEnd::completed;
  if (!completed && end != RewardedEnd::skipped) return;
  outbox_.push_back([this, completed] {
    // A handler may unsubscribe while the event goes round.
    std::vector<Subscriber> now = subscribers_;
    for (Subscriber& s : now) {
      const RewardedEvent& event = completed ? s.completed : s.skipped;
      if (event) event("stand-in", "walkthrough");
    }
  });
}

bool StandInKit::close_panel(RewardedEnd end) {
  auto it = std::find_if(panels_.rbegin(), panels_.rend(),
                         [](const Panel& p) { return p.kind != PanelKind::alert; });
  if (it == panels_.rend()) return false;
  PanelKind kind = it->kind;
  panels_.erase(std::next(it).base());
  if (kind == PanelKind::rewarded) end_rewarded(end);
  return true;
}

void StandInKit::restart() {
  record("restart");
  initialized_ = false;
  banner_ = false;
  quit_ = false;
  subscribers_.clear();
  panels_.clear();
  toasts_.clear();
  outbox_.clear();
}

void StandInKit::deliver(double now) {
  now_ = now;
  std::erase_if(scheduled_, [&](const Scheduled& s) {
    if (s.at > now_) return false;
    ready_[s.format] = s.ready;
    return true;
  });
  if (options_.self_closing)
    while (close_panel(rewarded_end_)) {
    }
  std::vector<std::function<void()>> due;
  due.swap(outbox_);
  for (auto& fn : due) fn();
}

}  // namespace lodge
