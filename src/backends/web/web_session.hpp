#pragma once

#include <memory>
#include <optional>
#include <string>

#include "backends/common/folder_storage.hpp"
#include "backends/web/canvas_capture.hpp"
#include "backends/web/canvas_renderer.hpp"
#include "backends/web/fetch_http.hpp"
#include "backends/web/web_audio.hpp"
#include "backends/web/web_page.hpp"
#include "backends/web/web_pictures.hpp"
#include "engine/asset_catalog.hpp"
#include "engine/registry.hpp"
#include "session/session.hpp"

namespace lodge {

// Saves in the browser's store: a folder whose changes are written back to IndexedDB once
// after the frame that made them.
class BrowserStorage : public Storage {
 public:
  BrowserStorage(const std::filesystem::path& folder, WebPage& page)
      : disk_(folder, /*durable=*/false), page_(&page) {}
  bool exists(std::string_view name) const override { return disk_.exists(name); }
  std::optional<std::vector<std::uint8_t>> read(std::string_view name) const override {
    return disk_.read(name);
  }
  bool write(std::string_view name, const std::vector<std::uint8_t>& bytes) override;
  bool remove(std::string_view name) override;
  bool rename(std::string_view from, std::string_view to) override;
  std::string describe() const override { return "the browser's store (" + disk_.describe() + ")"; }
  // A record of the store that came back as a folder or a device where the save belongs.
  std::string obstacle(std::string_view name) const override { return disk_.obstacle(name); }

 private:
  bool changed(bool ok);
  bool replace(std::string_view from, std::string_view to);
  FolderStorage disk_;
  WebPage* page_;
};

// The game in a page: the canvas, WebAudio, fetch, the page's functions and saves in the
// browser's store, around one Session. The page's frame callback turns it; the page's input
// reaches it between frames. Until the pictures the first view shows have arrived, a loading
// bar stands in for it.
class WebSession {
 public:
  struct Options {
    std::filesystem::path scene = "/game/scene.json";
    std::filesystem::path manifest = "/game/manifest.json";
    std::filesystem::path saves = "/save";
    std::uint32_t seed = 5489u;
  };
  WebSession(const BehaviourRegistry& registry, const Options& options);

  // Loads the asset list and the scene; false (and the reasons logged, the first shown on the
  // page) when it cannot.
  bool start();
  // One frame at `now` seconds of the page's clock.
  void frame(double now);

  // `move` is a mouse's, `drag` a finger's or pen's; `leave`, the mouse left the canvas.
  enum class Pointer { down, move, up, leave, drag };
  // A pointer event at a point of the canvas, in its backing pixels; `touch` for a finger, whose
  // press reaches controls up to World::kFingerPoints CSS pixels beside their colliders.
  void pointer(Pointer kind, float x, float y, bool touch = false);
  // Held: the page shows something over the game (the phone upright) and the game waits,
  // drawn as it stands, taking no input and making no sound, until let go.
  void hold(bool on);
  void back() { session_->world().press_back(); }
  void key(char letter) { session_->world().press_key(letter); }
  void kiln_call(const std::string& domain) {
    domain_ = domain;
    page_.kiln_call(domain);
  }
  bool portal_event(const std::string& name, int value) { return page_.portal_event(name, value); }
  FetchHttp& http() { return http_; }
  World& world() { return session_->world(); }

  // "loading" or "playing", whether it is held, the game's clock (s), the page's sound ("none"
  // before the first tap, "silent" or "running"), where the pointer is (CSS pixels) and what a
  // held press went to, how much of the first view has arrived (0..1), the frames drawn, when
  // the first view was first drawn (ms of the page's clock) and a frame's mean cost (ms).
  std::string status() const;
  // A node as the page sees it: whether it shows, its centre, and its collider's box and its
  // picture's as drawn, in the canvas's CSS pixels.
  std::string node_status(const std::string& path);

 private:
  Options options_;
  ConsoleLog log_;
  std::optional<ManifestCatalog> manifest_;
  WebPictures pictures_{nullptr};
  WebPage page_;
  BrowserStorage storage_;
  WebAudio audio_{nullptr};
  FetchHttp http_{pictures_};
  WebOpener opener_;
  CanvasCapture capture_{pictures_};
  CanvasRenderer renderer_{pictures_};
  std::unique_ptr<Session> session_;
  std::optional<std::string> domain_;  // the site the page last named, told again to a new run
  bool loading_ = true;
  bool fetching_ahead_ = false;  // the rest of the package, a few files a frame
  bool mouse_over_ = false;      // the game's pointer picture shows only where a mouse points
  bool held_ = false;
  double progress_ = 0;
  std::uint64_t title_bytes_ = 0;  // the first view's pictures, in bytes, once they are in
  double last_ = -1;
  double load_started_ = -1;
  std::uint64_t frames_ = 0;
  double first_drawn_ = -1;  // the page's clock when the first view was first drawn, seconds
  double work_seconds_ = 0;  // the frames' own work (stepping and drawing), summed
  std::uint64_t worked_frames_ = 0;
};

}  // namespace lodge
