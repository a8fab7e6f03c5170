#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/common/standin_kit.hpp"
#include "backends/desktop/renderer.hpp"

namespace lodge {

// The phone kit's stand-in made visible in the window (`lodge play --build phone`): the
// banner, toasts, alerts, adverts, the share sheet and the rating request are drawn as plain
// labelled panels over the game, and the player answers them with the pointer, so every phone
// flow can be walked by hand. While a panel is open it takes the pointer; the game sees none.
//
// The kit's control panel, opened by the corner button "Kit" (bottom left) or F2, plays the
// advert network's part: it makes each advert format ready or not and chooses how rewarded
// adverts end. A rewarded advert then plays for a few seconds and ends that way by itself,
// unless the player ends it sooner with one of its buttons. A banner shows only while one is
// ready, as a network's does.
class KitOverlay {
 public:
  // How long a rewarded advert plays before it ends as chosen, in game seconds.
  static constexpr double kRewardedSeconds = 3.0;

  KitOverlay(SDL_Renderer* renderer, StandInKit& kit, Log& log);
  ~KitOverlay();
  KitOverlay(const KitOverlay&) = delete;
  KitOverlay& operator=(const KitOverlay&) = delete;

  // True while a panel or the control panel is open and the pointer is the overlay's.
  bool modal() const { return controls_ || !kit_->panels().empty(); }
  // A press or release at a point in reference pixels; true when the overlay took it.
  bool pointer(Vec2 reference, bool down);
  // The back key: closes the control panel, or dismisses the open alert. True when it did.
  bool back();
  // Opens or closes the control panel.
  void toggle_controls() { controls_ = !controls_; }
  bool controls_open() const { return controls_; }
  // Once a frame, on the game's clock: a rewarded advert that has played its time ends as
  // chosen (one chosen to fail ends at once).
  void tick(double now);
  // Draws over the frame; `now` is the game's clock, which toasts are timed by.
  void draw(const Letterbox& box, double now);
  // Where the corner button and the control panel's buttons are, in reference pixels, by
  // label ("Kit", "interstitial ready", "rewarded not ready", "ends skipped", "Done"), for
  // tests and pictures.
  std::optional<Vec2> button_at(const std::string& label) const;

 private:
  struct Button {
    SDL_FRect rect;  // reference pixels
    std::string label;
    std::function<void()> press;
    bool chosen = false;  // the control panel's current choice of its row
    std::string name;     // what `button_at` finds it by; the label when empty
  };
  // The buttons of the newest panel, where it draws them.
  std::vector<Button> buttons() const;
  // The control panel's buttons.
  std::vector<Button> control_buttons() const;
  SDL_FRect corner() const { return {6, ref_h_ - 40, 84, 34}; }
  SDL_FRect controls_rect() const { return centred(760, 430); }
  void draw_controls(const Letterbox& box);
  void draw_panel(const Letterbox& box);
  void draw_button(const Letterbox& box, const Button& b);
  void fill(const Letterbox& box, SDL_FRect r, SDL_Color c);
  // Draws `text` centred in `r`, wrapped to its width.
  void text(const Letterbox& box, SDL_FRect r, const std::string& text, int size, SDL_Color c);
  TTF_Font* font(int pixels);
  SDL_FRect centred(float w, float h) const;

  SDL_Renderer* renderer_;
  StandInKit* kit_;
  Log* log_;
  std::unordered_map<int, TTF_Font*> fonts_;
  struct Cached {
    SDL_Texture* texture;
    int w, h;
  };
  std::unordered_map<std::string, Cached> texts_;
  bool pressed_ = false;         // a press began on the overlay
  bool corner_pressed_ = false;  // ... on the corner button
  bool controls_ = false;        // the control panel is open
  std::uint64_t playing_ = 0;    // the rewarded advert playing, by panel id
  double playing_since_ = 0;
  float ref_w_ = 1280, ref_h_ = 720;  // the reference size, known from the last drawing
};

}  // namespace lodge
