#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/desktop/renderer.hpp"
#include "platform/headless/standin_kit.hpp"

namespace lodge {

// The phone kit's stand-in made visible in the window (`lodge play --build phone`): the
// banner, toasts, alerts, adverts, the share sheet and the rating request are drawn as plain
// labelled panels over the game, and the player answers them with the pointer, so every phone
// flow can be walked by hand. While a panel is open it takes the pointer; the game sees none.
class KitOverlay {
 public:
  KitOverlay(SDL_Renderer* renderer, StandInKit& kit, Log& log);
  ~KitOverlay();
  KitOverlay(const KitOverlay&) = delete;
  KitOverlay& operator=(const KitOverlay&) = delete;

  // True while a panel is open and the pointer is the overlay's.
  bool modal() const { return !kit_->panels().empty(); }
  // A press or release at a point in reference pixels; true when the overlay took it.
  bool pointer(Vec2 reference, bool down);
  // The back key: dismisses the open alert. True when it did.
  bool back();
  // Draws over the frame; `now` is the game's clock, which toasts are timed by.
  void draw(const Letterbox& box, double now);

 private:
  struct Button {
    SDL_FRect rect;  // reference pixels
    std::string label;
    std::function<void()> press;
  };
  // The buttons of the newest panel, where it draws them.
  std::vector<Button> buttons() const;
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
  bool pressed_ = false;              // a press began on the overlay
  float ref_w_ = 1280, ref_h_ = 720;  // the reference size, known from the last drawing
};

}  // namespace lodge
