#include "backends/desktop/desktop_session.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "backends/common/memory_log.hpp"
#include "backends/desktop/offscreen.hpp"

namespace lodge {

namespace fs = std::filesystem;

void StreamLog::write(LogLevel level, std::string_view line) {
  *out_ << '[' << level_name(level) << "] " << line << '\n';
}

std::optional<std::string> no_display_reason() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  // A driver chosen on purpose (dummy, offscreen, kmsdrm) is the player's call.
  if (set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return std::nullopt;
  return std::string("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
}

fs::path user_data_dir(const std::string& game) {
  char* p = SDL_GetPrefPath("HollowLodge", game.c_str());
  if (!p) return {};
  fs::path dir(p);
  SDL_free(p);
  return dir;
}

DesktopSession::DesktopSession(const BehaviourRegistry& registry, const Options& options)
    : console_(options.log ? nullptr : std::make_unique<StreamLog>(std::cerr)),
      log_(options.log ? options.log : console_.get()),
      disk_(options.data_dir),
      storage_(disk_, log_),
      capture_(pictures_),
      options_(options) {
  audio_ = std::make_unique<MixerAudio>(*log_);
  http_ = std::make_unique<CurlHttp>(pictures_);
  if (options.build == BuildKind::phone) {
    // The panels wait for the player; nothing closes by itself.
    StandInKit::Options ko;
    ko.self_closing = false;
    kit_ = std::make_unique<StandInKit>(ko);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    error_ = std::string("cannot start SDL video: ") + SDL_GetError();
  else
    video_ = true;
  Services sv;
  sv.storage = &storage_;
  sv.audio = audio_.get();
  sv.opener = &opener_;
  sv.http = http_.get();
  sv.screenshots = &capture_;
  sv.kit = kit_.get();
  sv.build = options_.build;
  session_ = std::make_unique<Session>(registry, *log_, sv, options_.seed);
  // A new run forgets the old one's panels and subscriptions; what the player made ready on
  // the kit's control panel stays, as a phone's adverts would.
  session_->set_between_runs([this] {
    if (kit_) kit_->restart();
  });
}

DesktopSession::~DesktopSession() {
  session_.reset();
  overlay_.reset();
  renderer_.reset();
  if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

SceneLoadResult DesktopSession::load(const fs::path& scene) {
  std::error_code ec;
  fs::path file = fs::is_directory(scene, ec) ? scene / "scene.json" : scene;
  audio_->set_folder(file.parent_path());
  SceneLoadResult r = session_->load(scene);
  if (r.ok() && !window_ && !open_window()) r.problems.push_back({file.string(), "", "", error_});
  return r;
}

namespace {

bool software_opengl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 ||
      std::string_view(info.name).find("opengl") == std::string_view::npos)
    return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get ? get(0x1F01) : nullptr;  // GL_RENDERER
  if (!name) return false;
  std::string_view n(reinterpret_cast<const char*>(name));
  return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos || n.find("swrast") != n.npos;
}

}  // namespace

bool DesktopSession::open_window() {
  if (!video_) return false;
  const Camera& cam = session_->world().camera();
  // The reference size, made smaller when the screen cannot hold it whole.
  int w = std::max(cam.width, 1), h = std::max(cam.height, 1);
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    auto f = [](int v) { return static_cast<float>(v); };
    float s = std::min({1.0f, 0.9f * f(usable.w) / f(w), 0.9f * f(usable.h) / f(h)});
    w = std::max(1, static_cast<int>(f(w) * s));
    h = std::max(1, static_cast<int>(f(h) * s));
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  Uint32 flags = SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  // OpenGL drawn by the processor (no graphics card, as in virtual displays) holds a whole
  // compiler in memory and gains nothing over SDL's own software renderer. With no graphics
  // device at all the GPU renderer is not even tried; otherwise it is, and given up when it
  // turns out to be such an OpenGL.
  std::error_code ec;
  bool chosen = std::getenv("SDL_RENDER_DRIVER") != nullptr;  // the player's own choice
  bool gpu = chosen || fs::exists("/dev/dri", ec);
  if (!gpu) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  for (int attempt = gpu ? 0 : 1; attempt < 2 && !sdl_renderer_; ++attempt) {
    window_ =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                         h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      error_ = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    if (attempt == 0) {
      sdl_renderer_ = SDL_CreateRenderer(window_, -1, flags);
      if (sdl_renderer_ && !chosen && software_opengl(sdl_renderer_)) {
        SDL_DestroyRenderer(sdl_renderer_);
        sdl_renderer_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        continue;
      }
    }
    if (!sdl_renderer_) sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!sdl_renderer_) {
    error_ = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  renderer_ = std::make_unique<Renderer>(sdl_renderer_, &pictures_, log_);
  if (kit_) overlay_ = std::make_unique<KitOverlay>(sdl_renderer_, *kit_, *log_);
  SDL_RendererInfo info;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
    refresh_seconds_ = 1.0 / mode.refresh_rate;
  pace_ =
      !(SDL_GetRendererInfo(sdl_renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC));
  return true;
}

Letterbox DesktopSession::letterbox() const {
  return renderer_->letterbox(session_->world());
}

Vec2 DesktopSession::to_reference(float window_x, float window_y) const {
  // Window points and output pixels differ on high-density screens.
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdl_renderer_, &ow, &oh);
  auto f = [](int v) { return static_cast<float>(v); };
  Vec2 out{window_x * f(ow) / f(std::max(ww, 1)), window_y * f(oh) / f(std::max(wh, 1))};
  return letterbox().to_reference(out);
}

bool DesktopSession::fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                        SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void DesktopSession::toggle_fullscreen() {
  if (window_) SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool DesktopSession::handle(const SDL_Event& e) {
  World& w = session_->world();
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      break;
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
        // An open dialog takes the back key, as a phone's does.
        if (!overlay_ || !overlay_->back()) w.press_back();
      } else if (e.key.keysym.sym == SDLK_F2 && overlay_) {
        overlay_->toggle_controls();
      } else if (e.key.keysym.sym == SDLK_F11 ||
                 ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                  (e.key.keysym.mod & KMOD_ALT)))
        toggle_fullscreen();
      else if (e.key.keysym.sym >= SDLK_a && e.key.keysym.sym <= SDLK_z)
        w.press_key(static_cast<char>(e.key.keysym.sym));  // SDL's letter keys are lower case
      break;
    // Touches also arrive as mouse events from SDL; those are skipped so one finger is
    // one pointer.
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        pointer(to_reference(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                Pointer::move);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
        Vec2 p = to_reference(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        pointer(p, e.type == SDL_MOUSEBUTTONDOWN ? Pointer::down : Pointer::up);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.type == SDL_FINGERDOWN && finger_ < 0) finger_ = e.tfinger.fingerId;
      if (e.tfinger.fingerId != finger_) break;
      int ww = 1, wh = 1;
      SDL_GetWindowSize(window_, &ww, &wh);
      Vec2 p =
          to_reference(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
      // A finger reaches as far beside a control as on the web, in window points.
      const float margin = (to_reference(World::kFingerPoints, 0) - to_reference(0, 0)).x;
      if (e.type == SDL_FINGERDOWN) pointer(p, Pointer::down, margin);
      if (e.type == SDL_FINGERMOTION) pointer(p, Pointer::move);
      if (e.type == SDL_FINGERUP) pointer(p, Pointer::up), finger_ = -1;
      break;
    }
    default:
      break;
  }
  return !quit_;
}

void DesktopSession::pointer(Vec2 p, Pointer kind, float margin) {
  World& w = session_->world();
  if (overlay_ && kind != Pointer::move && overlay_->pointer(p, kind == Pointer::down)) {
    // A press the game saw begin before a panel opened still ends for it, or its control
    // would stay held.
    if (kind == Pointer::up && w.pointer_held()) w.pointer_up(p);
    return;
  }
  if (overlay_ && overlay_->modal()) return;  // the panel covers the game
  if (kind == Pointer::move) w.pointer_move(p);
  if (kind == Pointer::down) w.pointer_down(p, margin);
  if (kind == Pointer::up) w.pointer_up(p);
}

bool DesktopSession::frame(float dt, Image* readback) {
  if (!renderer_) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  session_->step(dt);
  if (session_->quit_requested()) quit_ = true;
  if (overlay_) overlay_->tick(session_->world().time());
  // The game's own pointer picture replaces the system's while it is set.
  bool want_system = session_->world().cursor_picture() == nullptr;
  if (want_system != cursor_shown_) {
    SDL_ShowCursor(want_system ? SDL_ENABLE : SDL_DISABLE);
    cursor_shown_ = want_system;
  }
  renderer_->draw(session_->world(), {});
  if (overlay_) overlay_->draw(letterbox(), session_->world().time());
  capture_.take(sdl_renderer_, letterbox(), static_cast<double>(SDL_GetTicks64()) / 1000.0);
  // Read before presenting: afterwards the back buffer's content is undefined.
  if (readback)
    if (auto img = read_pixels(sdl_renderer_)) *readback = std::move(*img);
  SDL_RenderPresent(sdl_renderer_);
  return !quit_;
}

std::uint64_t DesktopSession::run(std::uint64_t max_frames) {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  float dt = World::kFrameSeconds;
  std::uint64_t n = 0;
  while (frame(dt)) {
    ++n;
    if (max_frames && n >= max_frames) break;
    Uint64 now = SDL_GetPerformanceCounter();
    double spent = static_cast<double>(now - last) / freq;
    // Without vsync, or with a vsync that is granted but not kept (software renderers,
    // virtual displays: frames come back far sooner than the display refreshes), the loop
    // waits out the refresh period itself instead of spinning a core.
    if (!pace_) fast_frames_ = spent < refresh_seconds_ * 0.5 ? fast_frames_ + 1 : 0;
    if (fast_frames_ >= 10) pace_ = true;
    if (pace_ && spent < refresh_seconds_) {
      SDL_Delay(static_cast<Uint32>((refresh_seconds_ - spent) * 1000));
      now = SDL_GetPerformanceCounter();
      spent = static_cast<double>(now - last) / freq;
    }
    last = now;
    // A stall (a dragged window, a slow disk) must not make every tween jump to its end.
    dt = static_cast<float>(std::min(spent, 0.1));
  }
  return n;
}

}  // namespace lodge
