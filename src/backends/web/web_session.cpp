#include "backends/web/web_session.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "backends/web/web_js.hpp"
#include "engine/text_file.hpp"

namespace lodge {

bool BrowserStorage::changed(bool ok) {
  if (ok) page_->sync_files();
  return ok;
}
// The page's in-memory file system keeps a file that a rename replaced findable by its name:
// a later delete takes one of the two, and the other still answers, so a save deleted at the
// end of a game came back for the next run in the same page. A file is therefore never
// renamed onto: the new one is written whole beside it, the old one deleted, then the new one
// takes its name.
bool BrowserStorage::replace(std::string_view from, std::string_view to) {
  if (disk_.exists(to) && !disk_.remove(to)) return false;
  return disk_.rename(from, to);
}
bool BrowserStorage::write(std::string_view name, const std::vector<std::uint8_t>& bytes) {
  std::string beside(name);
  beside += ".new";
  if (disk_.exists(beside)) disk_.remove(beside);
  return changed(disk_.write(beside, bytes) && replace(beside, name));
}
bool BrowserStorage::remove(std::string_view name) {
  return changed(disk_.remove(name));
}
bool BrowserStorage::rename(std::string_view from, std::string_view to) {
  return changed(replace(from, to));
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
  // The page named its site once; the game of a new run hears it again at its first delivery.
  session_->set_between_runs([this] {
    if (domain_) page_.kiln_call(*domain_);
  });
}

bool WebSession::start() {
  std::string why;
  if (auto text = read_text_file(options_.manifest, file_caps::kManifest, &why)) {
    std::string error;
    manifest_ = ManifestCatalog::parse(*text, &error);
    if (!manifest_) log_.error(options_.manifest.string() + ": " + error);
  } else {
    log_.error("cannot read the asset list " + options_.manifest.string() + ": " + why);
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
  // The fonts the scene lists, as the desktop opens them; the first view waits for them.
  for (const auto& [name, font] : session_->world().assets().fonts) {
    if (font->file.empty()) continue;
    const ManifestCatalog::File* f = manifest_->find(font->file);
    lodge_web_font_load(font->file.c_str(), (f && !f->url.empty() ? f->url : font->file).c_str());
  }
  if (!r.ok()) lodge_web_fail(("The game could not load: " + r.problems[0].text()).c_str());
  return r.ok();
}

void WebSession::pointer(Pointer kind, float x, float y, bool touch) {
  // Sound is allowed from the first tap on: a mouse's press allows it, a finger only once
  // lifted, so both ends of a tap ask.
  if (kind == Pointer::down || kind == Pointer::up) audio_.unlock();
  if (kind == Pointer::leave || kind == Pointer::move) mouse_over_ = kind == Pointer::move;
  if (loading_ || held_ || kind == Pointer::leave) return;
  const Letterbox box = renderer_.letterbox();
  Vec2 p = box.to_reference({x, y});
  World& w = session_->world();
  // The margin is the finger's, in CSS pixels; the game's screen pixels are the letterbox's.
  const auto margin =
      static_cast<float>(touch ? World::kFingerPoints * lodge_web_pixel_ratio() : 0.0);
  if (kind == Pointer::down) w.pointer_down(p, box.scale > 0 ? margin / box.scale : 0);
  if (kind == Pointer::move || kind == Pointer::drag) w.pointer_move(p);
  if (kind == Pointer::up) w.pointer_up(p);
}

void WebSession::hold(bool on) {
  if (on == held_) return;
  held_ = on;
  audio_.hold(on);
  // A press the game saw begin ends where it was, or its control would stay held.
  World& w = session_->world();
  if (on && w.pointer_held()) w.pointer_up(w.pointer_screen());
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
      lodge_web_frame_soon();  // the title as soon as what it waits for is in
      return;
    }
  } else if (!held_) {
    session_->step(dt);
  }
  const bool own_cursor = session_->world().cursor_picture() != nullptr;
  lodge_web_system_cursor(own_cursor ? 0 : 1);
  renderer_.draw(session_->world(), own_cursor && mouse_over_);
  capture_.take(renderer_.letterbox(), now);
  page_.flush_files();
  if (fetching_ahead_ && frames_ > 0) {
    // The rest of the pictures and the sounds arrive while the title shows; asked for a few a
    // frame, after the frame is drawn, from the frame after the first, so asking never holds
    // up a frame, nor the title's first.
    if (frames_ == 1) audio_.fetch_all();
    fetching_ahead_ = pictures_.request_more(8);
  }
  ++frames_;
  const double done = lodge_web_now();
  if (first_drawn_ < 0) first_drawn_ = done;
  work_seconds_ += done - now;
  ++worked_frames_;
}

namespace {

// The page's two status lines as JSON objects, written here rather than through the JSON
// library: its writer (and its number formatting) would be in the page's module for these
// two lines alone.
class StatusLine {
 public:
  StatusLine& add(const char* key, bool v) { return raw(key, v ? "true" : "false"); }
  StatusLine& add(const char* key, double v) {
    name(key);
    number(v);
    return *this;
  }
  StatusLine& add(const char* key, std::uint64_t v) { return raw(key, std::to_string(v)); }
  StatusLine& add(const char* key, std::string_view v) {
    name(key);
    text_ += '"';
    for (char c : v) {
      if (c == '"' || c == '\\') {
        text_ += '\\';
        text_ += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char esc[7];
        std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
        text_ += esc;
      } else {
        text_ += c;
      }
    }
    text_ += '"';
    return *this;
  }
  StatusLine& add(const char* key, const char* v) { return add(key, std::string_view(v)); }
  // A list of numbers.
  StatusLine& add(const char* key, std::initializer_list<double> vs) {
    name(key);
    text_ += '[';
    for (double v : vs) {
      if (text_.back() != '[') text_ += ',';
      number(v);
    }
    text_ += ']';
    return *this;
  }
  std::string done() { return std::move(text_) + "}"; }

 private:
  StatusLine& raw(const char* key, std::string_view v) {
    name(key);
    text_ += v;
    return *this;
  }
  void name(const char* key) {
    text_ += text_.size() > 1 ? ",\"" : "\"";
    text_ += key;
    text_ += "\":";
  }
  // As JSON has it: a number that survives the trip back, and null for one that is none.
  void number(double v) {
    if (!std::isfinite(v)) {
      text_ += "null";
      return;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    text_ += buf;
  }
  std::string text_ = "{";
};

}  // namespace

std::string WebSession::status() const {
  StatusLine j;
  j.add("phase", loading_ ? "loading" : "playing");
  j.add("held", held_);
  j.add("time", static_cast<double>(session_->world().time()));
  static constexpr const char* kSound[] = {"none", "silent", "running"};
  j.add("sound", kSound[std::clamp(lodge_web_audio_state(), 0, 2)]);
  // Where the game last saw the pointer, in the canvas's CSS pixels, and whether it is held.
  const World& w = session_->world();
  const Vec2 at = renderer_.letterbox().to_output(w.pointer_screen());
  const double ratio = lodge_web_pixel_ratio();
  j.add("pointer", {at.x / ratio, at.y / ratio});
  // The node a held press went to ("" for none), and whether one is held.
  j.add("pressed", w.pointer_held());
  j.add("pressed_node", w.pressed_node() ? w.pressed_node()->path() : "");
  j.add("progress", progress_);
  j.add("title_bytes", title_bytes_);
  j.add("frames", frames_);
  j.add("first_drawn_ms", first_drawn_ * 1000);
  j.add("frame_ms",
        worked_frames_ ? work_seconds_ * 1000 / static_cast<double>(worked_frames_) : 0.0);
  return j.done();
}

std::string WebSession::node_status(const std::string& path) {
  StatusLine j;
  Node* n = session_->world().root().find(path);
  j.add("found", n != nullptr);
  if (n) {
    j.add("active", n->active_in_hierarchy());
    const View& view = renderer_.view();
    const double ratio = lodge_web_pixel_ratio();
    // A world box as the page sees it: left, top, right, bottom in CSS pixels.
    auto css = [&](const char* key, Vec2 a, Vec2 b) {
      Vec2 p = view.map(a), q = view.map(b);
      j.add(key, {std::min(p.x, q.x) / ratio, std::min(p.y, q.y) / ratio,
                  std::max(p.x, q.x) / ratio, std::max(p.y, q.y) / ratio});
    };
    Vec3 p = n->position();
    if (BoxCollider* c = n->collider()) {
      Rect r = c->world_rect();
      p = {(r.min_x + r.max_x) / 2, (r.min_y + r.max_y) / 2, 0};
      css("box", {r.min_x, r.min_y}, {r.max_x, r.max_y});
    }
    if (const Sprite* s = n->sprite(); s && s->picture) {
      // Where the picture is drawn (unturned pictures: its corners are the box's).
      Quad q = picture_quad(*s->picture);
      const Affine& m = n->world_matrix();
      css("drawn", m.apply(Vec3(q.lo.x, q.lo.y)).xy(), m.apply(Vec3(q.hi.x, q.hi.y)).xy());
    }
    Vec2 out = view.map(p.xy());
    j.add("x", out.x / ratio);
    j.add("y", out.y / ratio);
  }
  return j.done();
}

}  // namespace lodge
