// The floor for a window's first frame: SDL opens a window and a renderer, clears and shows
// one frame, and closes, as `lodge play --frames 1` does around the game's own first frame.
// It picks the renderer as the game does: SDL's software renderer when there is no graphics
// device, so both draw alike.
#include <SDL.h>
#include <unistd.h>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280,
                                   720, SDL_WINDOW_RESIZABLE);
  const bool gpu = access("/dev/dri", F_OK) == 0;
  if (!gpu) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* r =
      w ? SDL_CreateRenderer(w, -1, gpu ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE)
        : nullptr;
  if (!r) return 1;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
