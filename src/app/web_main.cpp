// The game in a web page. The page creates the module with its canvas and page functions
// (web/index.html); the browser's callbacks reach the one session through the functions below.

#include <emscripten.h>

#include <string>

#include "app/behaviours.hpp"
#include "backends/web/web_js.hpp"
#include "backends/web/web_session.hpp"

namespace {

// The browser calls in through plain functions; they find the page's one game here. Set once
// in main and never changed.
lodge::WebSession* page_game = nullptr;

}  // namespace

extern "C" {

// One frame, at each of the page's animation frames once the game has started.
EMSCRIPTEN_KEEPALIVE void lodge_web_frame() {
  if (page_game) page_game->frame(lodge_web_now());
}

EMSCRIPTEN_KEEPALIVE void lodge_web_fetch_done(unsigned request, int status, std::uint8_t* body,
                                               int length, char* error) {
  lodge::Http::Response r;
  r.status = status;
  if (body && length > 0) r.body.assign(body, body + length);
  if (error) r.error = error;
  free(body);
  free(error);
  if (page_game) page_game->http().finished(request, std::move(r));
}

// kind: 0 down, 1 move, 2 up, 3 the mouse left, 4 a finger's or pen's move; the point in the
// canvas's backing pixels; `touch` 1 for a finger.
EMSCRIPTEN_KEEPALIVE void lodge_web_pointer(int kind, float x, float y, int touch) {
  if (!page_game) return;
  using P = lodge::WebSession::Pointer;
  page_game->pointer(kind == 0   ? P::down
                     : kind == 1 ? P::move
                     : kind == 2 ? P::up
                     : kind == 4 ? P::drag
                                 : P::leave,
                     x, y, touch != 0);
}

// 27 is the back key (Escape); letters come as their lower-case character.
EMSCRIPTEN_KEEPALIVE void lodge_web_key(int code) {
  if (!page_game) return;
  if (code == 27)
    page_game->back();
  else if (code >= 'a' && code <= 'z')
    page_game->key(static_cast<char>(code));
}

// 1: the page shows something over the game (the phone held upright) and the game waits.
EMSCRIPTEN_KEEPALIVE void lodge_web_hold(int on) {
  if (page_game) page_game->hold(on != 0);
}

EMSCRIPTEN_KEEPALIVE void lodge_web_kiln(const char* domain) {
  if (page_game && domain) page_game->kiln_call(domain);
}

EMSCRIPTEN_KEEPALIVE int lodge_web_portal_event(const char* name, int value) {
  return page_game && name && page_game->portal_event(name, value) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* lodge_web_status() {
  static std::string text;  // valid until the next call; the page copies it at once
  text = page_game ? page_game->status() : "{}";
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* lodge_web_node(const char* path) {
  static std::string text;
  text = page_game && path ? page_game->node_status(path) : "{}";
  return text.c_str();
}
}

int main() {
  static lodge::BehaviourRegistry registry;
  lodge::register_behaviours(registry);
  static lodge::WebSession game(registry, {});
  page_game = &game;
  if (!game.start()) return 1;
  // main returns and the module stays, its game turned by the page's frames.
  lodge_web_run_frames();
  return 0;
}
