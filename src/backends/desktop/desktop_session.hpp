#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "backends/common/folder_storage.hpp"
#include "backends/desktop/async_storage.hpp"
#include "backends/desktop/curl_http.hpp"
#include "backends/desktop/frame_capture.hpp"
#include "backends/desktop/images.hpp"
#include "backends/desktop/kit_overlay.hpp"
#include "backends/desktop/mixer_audio.hpp"
#include "backends/desktop/renderer.hpp"
#include "backends/desktop/system_opener.hpp"
#include "engine/registry.hpp"
#include "engine/scene_loader.hpp"
#include "engine/world.hpp"
#include "session/session.hpp"

namespace lodge {

// Log lines on a console stream, "[info] text".
class StreamLog : public Log {
 public:
  explicit StreamLog(std::ostream& out) : out_(&out) {}
  void write(LogLevel level, std::string_view line) override;

 private:
  std::ostream* out_;
};

// Why no window can be shown here (no display to show it on), or nothing when one can. Asks
// the environment only; SDL itself would quietly fall back to drawing off-screen.
std::optional<std::string> no_display_reason();

// The per-user folder a game saves into: SDL's preference folder for the game's name. Empty
// when the system has none.
std::filesystem::path user_data_dir(const std::string& game);

// One world in a real window: the SDL2 window and renderer, sound, downloads, the web-address
// opener, captures and saves in a folder. The frame loop feeds the world real frame times and
// the pointer through the letterbox, and draws it.
class DesktopSession {
 public:
  struct Options {
    std::filesystem::path data_dir;  // where saves go (made when missing)
    BuildKind build = BuildKind::other;
    std::uint32_t seed = 5489u;
    Log* log = nullptr;  // where log lines go; standard error when null
    std::string title = "Hollow Lodge";
    bool vsync = true;
  };

  DesktopSession(const BehaviourRegistry& registry, const Options& options);
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Loads the scene and opens the window at its resolution. On failure `error()` or the
  // problems say why.
  SceneLoadResult load(const std::filesystem::path& scene);
  const std::string& error() const { return error_; }
  bool has_window() const { return window_ != nullptr; }

  // One frame: window events, finished downloads, the world's step of `dt` seconds, drawing,
  // captures, then showing it. `readback` receives the frame as drawn. False once the player
  // has closed the window.
  bool frame(float dt, Image* readback = nullptr);
  // Frames at the pace of the display until the window closes, or `max_frames` (0: no limit).
  std::uint64_t run(std::uint64_t max_frames = 0);
  // Handles one window event; false when it asks to quit.
  bool handle(const SDL_Event& event);

  World& world() { return session_->world(); }
  SDL_Window* window() const { return window_; }
  Renderer& renderer() { return *renderer_; }
  Letterbox letterbox() const;
  MixerAudio& audio() { return *audio_; }
  CurlHttp& http() { return *http_; }
  FrameCapture& capture() { return capture_; }
  Storage& storage() { return storage_; }
  // The phone kit's stand-in and its panels, on the phone build only.
  StandInKit* kit() { return kit_.get(); }
  KitOverlay* kit_overlay() { return overlay_.get(); }
  bool fullscreen() const;

 private:
  bool open_window();
  Vec2 to_reference(float window_x, float window_y) const;
  void toggle_fullscreen();
  enum class Pointer { move, down, up };
  // A pointer event at a reference point: the kit's panels first, the game otherwise.
  // `margin`: a finger's touch margin, in the scene's screen pixels.
  void pointer(Vec2 p, Pointer kind, float margin = 0);

  std::unique_ptr<StreamLog> console_;
  Log* log_;
  PictureStore pictures_;
  FolderStorage disk_;
  AsyncStorage storage_;  // saves leave the frame thread; done before the session ends
  bool video_ = false;
  std::unique_ptr<MixerAudio> audio_;
  std::unique_ptr<CurlHttp> http_;
  SystemOpener opener_;
  FrameCapture capture_;
  std::unique_ptr<StandInKit> kit_;
  std::unique_ptr<KitOverlay> overlay_;
  Options options_;
  std::string error_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_renderer_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Session> session_;  // last: it goes first, while every service is still there
  bool quit_ = false;
  std::int64_t finger_ = -1;  // the one touch that drives the pointer
  bool cursor_shown_ = true;
  double refresh_seconds_ = 1.0 / 60;
  bool pace_ = false;  // the loop keeps the frame rate itself
  int fast_frames_ = 0;
};

}  // namespace lodge
