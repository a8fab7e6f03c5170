#include "platform/web/web_session.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/text_file.hpp"
#include "platform/web/web_js.hpp"

namespace lodge {

bool BrowserStorage::changed(bool ok) {
  if (ok) page_->sync_files();
  return ok;
}
bool BrowserStorage::write(std::string_view name, const std::vector<std::uint8_t>& bytes) {
  return changed(disk_.write(name, bytes));
}
bool BrowserStorage::remove(std::string_view name) {
  return changed(disk_.remove(name));
}
bool BrowserStorage::rename(std::string_view from, std::string_view to) {
  return changed(disk_.rename(from, to));
}

WebSession::WebSession(const BehaviourRegistry& registry, const Options& options)
    : options_(options), storage_(options.saves, page_) {
  Services sv;
  sv.log = &log_;
  sv.storage = &storage_;
  sv.opener = &opener_;
  sv.http = &http_;
  sv.screenshots = &capture_;
  sv.page = &page_;
  sv.portal = &page_;
  sv.build = BuildKind::web;
  sv.audio = &audio_;
  session_ = std::make_unique<Session>(registry, log_, sv, options.seed);
}

bool WebSession::start() {
  if (auto text = read_text_file(options_.manifest)) {
    std::string error;
    manifest_ = ManifestCatalog::parse(*text, &error);
    if (!manifest_) log_.error(options_.manifest.string() + ": " + error);
  } else {
    log_.error("cannot read the asset list " + options_.manifest.string());
  }
  if (!manifest_) {
    lodge_web_fail("The game could not load: its list of files did not arrive.");
    return false;
  }
  pictures_.set_manifest(&*manifest_);
  audio_.set_manifest(&*manifest_);
  lodge_web_attach_input();
  lodge_web_font_load("", "fonts/DejaVuSans.ttf");
  SceneLoadResult r = session_->load(options_.scene, &*manifest_);
  for (const SceneProblem& p : r.problems) log_.error(p.text());
  if (!r.ok()) lodge_web_fail(("The game could not load: " + r.problems[0].text()).c_str());
  return r.ok();
}

void WebSession::pointer(Pointer kind, float x, float y) {
  if (kind == Pointer::down) audio_.unlock();  // sound is allowed from the first tap on
  if (kind == Pointer::leave || kind == Pointer::move) mouse_over_ = kind == Pointer::move;
  if (loading_ || kind == Pointer::leave) return;
  Vec2 p = renderer_.letterbox().to_reference({x, y});
  World& w = session_->world();
  if (kind == Pointer::down) w.pointer_down(p);
  if (kind == Pointer::move || kind == Pointer::drag) w.pointer_move(p);
  if (kind == Pointer::up) w.pointer_up(p);
}

void WebSession::frame(double now) {
  // A page in a background tab gets no frames; coming back must not jump every tween to its
  // end.
  float dt =
      last_ < 0 ? World::kFrameSeconds : static_cast<float>(std::clamp(now - last_, 0.0, 0.1));
  last_ = now;
  if (loading_) {
    if (load_started_ < 0) {
      load_started_ = now;
      session_->step(dt);  // the first frame: every start step, so the title is in place
    }
    CanvasRenderer::Missing m = renderer_.missing(session_->world());
    progress_ = m.bytes_needed
                    ? 1.0 - static_cast<double>(m.bytes) / static_cast<double>(m.bytes_needed)
                    : (m.pictures ? 0.0 : 1.0);
    // A picture that never comes does not keep the game from starting.
    if (m.pictures == 0 || now - load_started_ > 30) {
      loading_ = false;
      fetching_ahead_ = true;
      title_bytes_ = m.bytes_needed;
      log_.info("loaded: the first view's pictures have arrived");
    } else {
      renderer_.draw_loading(progress_);
      return;
    }
  } else {
    session_->step(dt);
  }
  const bool own_cursor = session_->world().cursor_picture() != nullptr;
  lodge_web_system_cursor(own_cursor ? 0 : 1);
  renderer_.draw(session_->world(), own_cursor && mouse_over_);
  capture_.take(renderer_.letterbox(), now);
  page_.flush_files();
  if (fetching_ahead_) {
    // The rest of the pictures and the sounds arrive while the title shows; asked for a few a
    // frame, after the frame is drawn, so asking never holds up a frame.
    if (frames_ == 0) audio_.fetch_all();
    fetching_ahead_ = pictures_.request_more(8);
  }
  ++frames_;
  const double done = lodge_web_now();
  if (first_drawn_ < 0) first_drawn_ = done;
  work_seconds_ += done - now;
  ++worked_frames_;
}

std::string WebSession::status() const {
  nlohmann::json j;
  j["phase"] = loading_ ? "loading" : "playing";
  j["progress"] = progress_;
  j["title_bytes"] = title_bytes_;
  j["frames"] = frames_;
  j["first_drawn_ms"] = first_drawn_ * 1000;
  j["frame_ms"] = worked_frames_ ? work_seconds_ * 1000 / static_cast<double>(worked_frames_) : 0;
  return j.dump();
}

std::string WebSession::node_status(const std::string& path) {
  nlohmann::json j;
  Node* n = session_->world().root().find(path);
  j["found"] = n != nullptr;
  if (n) {
    j["active"] = n->active_in_hierarchy();
    Vec3 p = n->position();
    if (BoxCollider* c = n->collider()) {
      Rect r = c->world_rect();
      p = {(r.min_x + r.max_x) / 2, (r.min_y + r.max_y) / 2, 0};
    }
    Vec2 screen = session_->world().camera().world_to_screen(p);
    Vec2 out = renderer_.letterbox().to_output(screen);
    double ratio = lodge_web_pixel_ratio();
    j["x"] = out.x / ratio;
    j["y"] = out.y / ratio;
  }
  return j.dump();
}

}  // namespace lodge
