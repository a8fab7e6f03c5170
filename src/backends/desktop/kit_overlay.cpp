#include "backends/desktop/kit_overlay.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/log.hpp"

namespace lodge {

namespace {
using Kind = StandInKit::PanelKind;
using End = StandInKit::RewardedEnd;
using Format = StandInKit::Format;

constexpr SDL_Color kDim{0, 0, 0, 150};
constexpr SDL_Color kPanel{245, 242, 235, 255};
constexpr SDL_Color kInk{30, 30, 34, 255};
constexpr SDL_Color kButton{52, 96, 168, 255};
constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr SDL_Color kAdvert{24, 28, 44, 255};
constexpr SDL_Color kChosen{36, 128, 72, 255};
constexpr SDL_Color kCorner{52, 96, 168, 200};
constexpr double kToastSeconds = 2.5;

bool inside(const SDL_FRect& r, Vec2 p) {
  return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

// A dialog's title and buttons are drawn in capitals: the game's dialog texts mix their cases
// ("Need HELP", "WATCH", "Cancel"), and one dialog should read evenly. The texts themselves,
// which the game and its scripts go by, stay as given.
std::string capitals(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}
}  // namespace

KitOverlay::KitOverlay(SDL_Renderer* renderer, StandInKit& kit, Log& log)
    : renderer_(renderer), kit_(&kit), log_(&log) {
  TTF_Init();
}

KitOverlay::~KitOverlay() {
  for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
  for (auto& [size, f] : fonts_)
    if (f) TTF_CloseFont(f);
  TTF_Quit();
}

TTF_Font* KitOverlay::font(int pixels) {
  auto it = fonts_.find(pixels);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(default_font_file().string().c_str(), pixels);
  if (!f) log_->error(std::string("kit panels: cannot open the font: ") + TTF_GetError());
  fonts_[pixels] = f;
  return f;
}

SDL_FRect KitOverlay::centred(float w, float h) const {
  return {(ref_w_ - w) / 2, (ref_h_ - h) / 2, w, h};
}

std::vector<KitOverlay::Button> KitOverlay::buttons() const {
  std::vector<Button> out;
  if (kit_->panels().empty()) return out;
  const StandInKit::Panel& p = kit_->panels().back();
  StandInKit* kit = kit_;
  auto row = [&](std::vector<std::pair<std::string, std::function<void()>>> items, float y) {
    float w = 200, gap = 30;
    float total = static_cast<float>(items.size()) * w + static_cast<float>(items.size() - 1) * gap;
    float x = (ref_w_ - total) / 2;
    for (auto& [label, fn] : items) {
      out.push_back({{x, y, w, 56}, label, fn, false, {}});
      x += w + gap;
    }
  };
  switch (p.kind) {
    case Kind::alert:
      row({{capitals(p.button0), [kit] { kit->answer(0); }},
           {capitals(p.button1), [kit] { kit->answer(1); }}},
          centred(600, 280).y + 200);
      break;
    case Kind::interstitial:
      out.push_back({{ref_w_ - 150, 30, 120, 50},
                     "Close",
                     [kit] { kit->close_panel(End::closed); },
                     false,
                     {}});
      break;
    case Kind::rewarded:
      row({{"Watch to the end", [kit] { kit->close_panel(End::completed); }},
           {"Skip", [kit] { kit->close_panel(End::skipped); }},
           {"Close", [kit] { kit->close_panel(End::closed); }},
           {"Fail to show", [kit] { kit->close_panel(End::failed); }}},
          ref_h_ - 200);
      break;
    case Kind::share:
    case Kind::rating:
      row({{"Done", [kit] { kit->close_panel(End::closed); }}}, centred(600, 280).y + 200);
      break;
  }
  return out;
}

std::vector<KitOverlay::Button> KitOverlay::control_buttons() const {
  std::vector<Button> out;
  StandInKit* kit = kit_;
  const SDL_FRect r = controls_rect();
  float y = r.y + 76;
  for (Format f : {Format::interstitial, Format::rewarded, Format::banner}) {
    const bool ready = kit->ready(f);
    const std::string name = StandInKit::format_name(f);
    out.push_back({{r.x + 250, y, 160, 48},
                   "Ready",
                   [kit, f] { kit->set_ready(f, true); },
                   ready,
                   name + " ready"});
    out.push_back({{r.x + 430, y, 160, 48},
                   "Not ready",
                   [kit, f] { kit->set_ready(f, false); },
                   !ready,
                   name + " not ready"});
    y += 66;
  }
  const std::pair<End, const char*> ends[] = {{End::completed, "Watched"},
                                              {End::skipped, "Skipped"},
                                              {End::closed, "Closed"},
                                              {End::failed, "Fails"}};
  float x = r.x + 250;
  for (auto [end, label] : ends) {
    out.push_back({{x, y, 112, 48},
                   label,
                   [kit, e = end] { kit->set_rewarded_end(e); },
                   kit->rewarded_end() == end,
                   std::string("ends ") + StandInKit::end_name(end)});
    x += 122;
  }
  out.push_back({{r.x + (r.w - 160) / 2, r.y + r.h - 70, 160, 50}, "Done", [] {}, false, ""});
  return out;
}

std::optional<Vec2> KitOverlay::button_at(const std::string& label) const {
  auto centre = [](const SDL_FRect& r) { return Vec2{r.x + r.w / 2, r.y + r.h / 2}; };
  if (label == "Kit") return centre(corner());
  for (const Button& b : controls_ ? control_buttons() : buttons())
    if ((b.name.empty() ? b.label : b.name) == label) return centre(b.rect);
  return std::nullopt;
}

bool KitOverlay::pointer(Vec2 reference, bool down) {
  // The corner button is there over everything, an advert included: the network's part can
  // be played at any time.
  if (down && inside(corner(), reference)) {
    corner_pressed_ = true;
    return true;
  }
  if (!down && corner_pressed_) {
    corner_pressed_ = false;
    if (inside(corner(), reference)) toggle_controls();
    return true;
  }
  if (!modal()) {
    pressed_ = false;
    return false;
  }
  if (down) {
    pressed_ = true;
    return true;
  }
  if (!pressed_) return true;
  pressed_ = false;
  if (controls_) {
    for (const Button& b : control_buttons())
      if (inside(b.rect, reference)) {
        b.press();
        if (b.label == "Done") controls_ = false;
        break;
      }
    return true;
  }
  for (const Button& b : buttons())
    if (inside(b.rect, reference)) {
      b.press();
      break;
    }
  return true;
}

bool KitOverlay::back() {
  if (controls_) {
    controls_ = false;
    return true;
  }
  return kit_->open_alert() && kit_->answer(-1);
}

void KitOverlay::tick(double now) {
  const auto& panels = kit_->panels();
  if (panels.empty() || panels.back().kind != Kind::rewarded) {
    playing_ = 0;
    return;
  }
  // A new run restarts the game's clock: the advert's time counts from there.
  if (panels.back().id != playing_ || now < playing_since_) {
    playing_ = panels.back().id;
    playing_since_ = now;
  }
  // The control panel holds the advert where it is, so its ending can still be chosen.
  if (controls_) {
    playing_since_ = now;
    return;
  }
  const End end = kit_->rewarded_end();
  if (end == End::failed || now - playing_since_ >= kRewardedSeconds) kit_->close_panel(end);
}

void KitOverlay::fill(const Letterbox& box, SDL_FRect r, SDL_Color c) {
  SDL_FRect o{r.x * box.scale + box.x, r.y * box.scale + box.y, r.w * box.scale, r.h * box.scale};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(renderer_, &o);
}

void KitOverlay::text(const Letterbox& box, SDL_FRect r, const std::string& s, int size,
                      SDL_Color c) {
  if (s.empty()) return;
  int px = std::max(6, static_cast<int>(std::lround(static_cast<float>(size) * box.scale)));
  int wrap = std::max(1, static_cast<int>(r.w * box.scale));
  std::string key = std::to_string(px) + "/" + std::to_string(wrap) + "/" + std::to_string(c.r) +
                    "," + std::to_string(c.g) + "," + std::to_string(c.b) + "/" + s;
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    if (texts_.size() > 128) {
      for (auto& [k, t] : texts_) SDL_DestroyTexture(t.texture);
      texts_.clear();
    }
    TTF_Font* f = font(px);
    if (!f) return;
    TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), c, static_cast<Uint32>(wrap));
    if (!surf) return;
    Cached cached{SDL_CreateTextureFromSurface(renderer_, surf), surf->w, surf->h};
    SDL_FreeSurface(surf);
    if (!cached.texture) return;
    it = texts_.emplace(key, cached).first;
  }
  const Cached& t = it->second;
  float cx = (r.x + r.w / 2) * box.scale + box.x, cy = (r.y + r.h / 2) * box.scale + box.y;
  const float w = static_cast<float>(t.w), h = static_cast<float>(t.h);
  SDL_FRect dst{cx - w / 2.0f, cy - h / 2.0f, w, h};
  SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
}

void KitOverlay::draw(const Letterbox& box, double now) {
  ref_w_ = static_cast<float>(std::max(box.ref_w, 1));
  ref_h_ = static_cast<float>(std::max(box.ref_h, 1));
  if (kit_->banner_shown() && kit_->ready(Format::banner)) {
    // The kit's standard banner, 320 x 50, at the top left.
    fill(box, {0, 0, 320, 50}, {250, 214, 90, 255});
    text(box, {0, 0, 320, 50}, "Banner advert (stand-in)", 18, kInk);
  }
  if (!kit_->toasts().empty()) {
    const StandInKit::Toast& t = kit_->toasts().back();
    if (now - t.shown_at < kToastSeconds) {
      SDL_FRect r{(ref_w_ - 700) / 2, ref_h_ - 120, 700, 64};
      fill(box, r, {40, 40, 40, 225});
      text(box, r, t.text, 22, kWhite);
    }
  }
  draw_panel(box);
  if (controls_) draw_controls(box);
  fill(box, corner(), controls_ ? kChosen : kCorner);
  text(box, corner(), "Kit", 20, kWhite);
}

void KitOverlay::draw_panel(const Letterbox& box) {
  if (kit_->panels().empty()) return;
  const StandInKit::Panel& p = kit_->panels().back();
  fill(box, {0, 0, ref_w_, ref_h_}, kDim);
  if (p.kind == Kind::interstitial || p.kind == Kind::rewarded) {
    fill(box, {40, 20, ref_w_ - 80, ref_h_ - 40}, kAdvert);
    text(box, {80, 160, ref_w_ - 160, 80}, p.title, 44, kWhite);
    std::string how = "\nClose it to go back to the game.";
    if (p.kind == Kind::rewarded)
      how = std::string("\nIt plays a moment and ends as the kit's panel chose (") +
            StandInKit::end_name(kit_->rewarded_end()) + "), or end it now with a button below.";
    text(box, {80, 260, ref_w_ - 160, 120}, p.message + how, 24, {200, 204, 220, 255});
  } else {
    SDL_FRect r = centred(600, 280);
    fill(box, r, kPanel);
    text(box, {r.x + 20, r.y + 20, r.w - 40, 50}, capitals(p.title), 30, kInk);
    text(box, {r.x + 20, r.y + 80, r.w - 40, 100}, p.message, 22, kInk);
  }
  for (const Button& b : buttons()) draw_button(box, b);
}

void KitOverlay::draw_button(const Letterbox& box, const Button& b) {
  fill(box, b.rect, b.chosen ? kChosen : kButton);
  text(box, b.rect, b.label, 22, kWhite);
}

void KitOverlay::draw_controls(const Letterbox& box) {
  const SDL_FRect r = controls_rect();
  fill(box, {0, 0, ref_w_, ref_h_}, kDim);
  fill(box, r, kPanel);
  text(box, {r.x + 20, r.y + 14, r.w - 40, 44}, "Phone kit stand-in: the advert network", 26, kInk);
  float y = r.y + 76;
  for (const char* row : {"Interstitial", "Rewarded", "Banner"}) {
    text(box, {r.x + 20, y, 210, 48}, row, 22, kInk);
    y += 66;
  }
  text(box, {r.x + 20, y, 210, 48}, "Rewarded ends", 22, kInk);
  text(box, {r.x + 20, y + 54, r.w - 40, 30},
       "Green: as it is now. F2 or Kit opens and closes this.", 18, {90, 90, 96, 255});
  for (const Button& b : control_buttons()) draw_button(box, b);
}

}  // namespace lodge
