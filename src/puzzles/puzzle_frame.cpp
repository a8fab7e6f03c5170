#include "puzzles/puzzle_frame.hpp"

#include <algorithm>
#include <cmath>

#include "engine/plain_frame.hpp"
#include "engine/world.hpp"
#include "game/content.hpp"
#include "game/global.hpp"
#include "items/property.hpp"
#include "rooms/zoom_touch.hpp"

namespace lodge::puzzles {

void set_order(Node& n, int order) {
  if (Sprite* s = n.sprite()) s->sorting_order = order;
}

namespace {

constexpr float kSkipDelay = 10.0f;
constexpr float kMoveSeconds = 0.2f;
constexpr float kCheckDelay = 0.3f;
constexpr float kSkipCheckDelay = 0.1f;
constexpr float kOpenDelay = 0.3f;
constexpr int kRaise = 5;
constexpr float kHeldFramePixels = 4;
const Color kHeldFrameColour{1.0f, 0.82f, 0.3f, 1.0f};
constexpr float kBlinkSeconds = 0.12f;
constexpr float kLookTipSeconds = 4.0f;
const Color kRefusedTint{1.0f, 0.42f, 0.36f, 1};

void raise_by_order(Node& piece, Node& above) {
  Property* rec = PuzzleFrame::record_of(above);
  set_order(piece, (rec ? rec->sort_order : 0) + kRaise);
}

void lower_by_order(Node& piece) {
  if (Property* rec = PuzzleFrame::record_of(piece)) set_order(piece, rec->sort_order);
}

Vec3 flat(Vec2 v) {
  return {v.x, v.y, 0};
}

}  // namespace

std::string piece_name(int i) {
  // Appended, not concatenated: g++ 12 warns falsely on "b" + std::to_string(i) when
  // optimising.
  std::string name = "b";
  name += std::to_string(i);
  return name;
}

const std::vector<int>& PuzzleData::neighbours(int slot) const {
  static const std::vector<int> none;
  if (slot < 0 || static_cast<std::size_t>(slot) >= main_arr.size()) return none;
  return main_arr[static_cast<std::size_t>(slot)];
}

PuzzleFrame::PuzzleFrame(Behaviour& owner, const PuzzleData& data, SharedOf shared_of,
                         FrameStyle style)
    : owner_(owner), data_(&data), shared_of_(shared_of), style_(style) {
  if (!style_.raise) style_.raise = raise_by_order;
  if (!style_.lower) style_.lower = lower_by_order;
}

FrameShared& PuzzleFrame::shared() const {
  return shared_of_(owner_.world());
}

Global* PuzzleFrame::global() const {
  return Global::need(owner_);
}

Property* PuzzleFrame::record_of(const Node& piece) {
  return piece.get<Property>();
}

bool PuzzleFrame::records(std::vector<Property*>& out, int count) const {
  out.clear();
  const int n = count > 0 ? count : data_->total_objects;
  for (int i = 1; i <= n; ++i) {
    Property* r = record(i);
    if (!r) return false;
    out.push_back(r);
  }
  return true;
}

std::string PuzzleFrame::vals_text(const std::vector<Property*>& recs) {
  std::string text;
  for (const Property* r : recs) {
    text += std::to_string(r->val);
    text += ',';
  }
  return text;
}

Node* PuzzleFrame::piece(int i) const {
  std::string name = piece_name(i);
  Node* n = owner_.node().child(name);
  if (!n) owner_.world().log().error(owner_.node().path() + ": no piece \"" + name + "\"");
  return n;
}

Property* PuzzleFrame::record(int i) const {
  Node* n = piece(i);
  if (!n) return nullptr;
  Property* rec = record_of(*n);
  if (!rec) owner_.world().log().error(n->path() + ": the piece carries no Property record");
  return rec;
}

void PuzzleFrame::raise(Node& piece, Node& above) const {
  style_.raise(piece, above);
}

void PuzzleFrame::lower(Node& piece) const {
  style_.lower(piece);
}

// --- start, activation and the skip button ------------------------------------------------------

bool PuzzleFrame::prepare_pieces() {
  for (int i = 1; i <= data_->total_objects; ++i) {
    Node* n = piece(i);
    if (!n) return false;
    // A record the scene gave the piece is the one every step reads, so it is kept rather
    // than joined by a second; the same for a collider the scene sized.
    Property* rec = record_of(*n);
    if (!rec) rec = &n->add<Property>();
    if (!n->collider()) n->add_collider();
    rec->val = i;
  }
  return true;
}

Global* PuzzleFrame::note_view() {
  Global* g = global();
  if (g) zoom_ = g->current_zoom;
  return g;
}

void PuzzleFrame::activate() {
  Global* g = note_view();
  if (!g) return;
  const bool seen = content::flag_at(g->seen_arr, zoom_);
  if (style_.debug_overlay)
    g->test_fun(std::to_string(zoom_), seen, data_->iobj_remove, data_->saw_another_hint);
  // The button waits its 10 s hidden, whether or not this opening offers it: a button left
  // from another puzzle must not be pressable here.
  if (!style_.skip_button) return;
  hide_skip();
  if (Skip && (data_->seen_val == 0 || seen)) owner_.invoke("skip_visible", kSkipDelay);
}

void PuzzleFrame::hide_skip() const {
  Global* g = Global::of(owner_);
  Node* zc = g ? g->zoom_container.get() : nullptr;
  if (Node* skip = zc ? zc->child("skip") : nullptr) skip->set_active(false);
}

void PuzzleFrame::skip_visible() {
  Global* g = global();
  if (!g) return;
  // Only over this puzzle, open in a view: closing the view switches off the view, not the
  // puzzle node, and a button shown over the room would skip the next puzzle at once.
  if (!owner_.node().active_in_hierarchy() || !g->zoom) return;
  Node* zc = g->zoom_container.get();
  Node* skip = zc ? content::need(*zc, "skip", owner_.node()) : nullptr;
  if (!skip) return;
  skip->set_active(true);
  if (style_.advert_hint) g->skip_ad_alert_show();
}

// --- presses -----------------------------------------------------------------------------------

Node* PuzzleFrame::new_press() const {
  World& w = owner_.world();
  if (!w.pointer_went_down() || !shared().move) return nullptr;
  Global* g = Global::of(owner_);
  if (!g || !g->zoom) return nullptr;
  Vec3 at = w.camera().screen_to_world(w.pointer_down_screen());
  BoxCollider* c = w.collider_at(at.xy(), w.pointer_down_margin());
  if (!c) return nullptr;
  shared().current_target = &c->node();
  return &c->node();
}

void PuzzleFrame::click_fun(Node& target) {
  FrameShared& s = shared();
  if (is_skip(target)) {
    skip_pressed();
    return;
  }
  if (is_view(target)) {
    view_pressed();
    return;
  }
  if (!record_of(target)) return;
  if (!s.mclip1)
    select(target);
  else if (s.mclip1.get() != &target)
    exchange(target, true);
}

void PuzzleFrame::skip_pressed() {
  shared().move = false;
  skip_fun();
}

void PuzzleFrame::skip_fun() {
  skip_pending_ = true;
  if (Global* g = global()) g->skip_adfun();
  owner_.invoke(style_.check_name, kSkipCheckDelay);
}

bool PuzzleFrame::take_skip() {
  const bool was = skip_pending_;
  skip_pending_ = false;
  return was;
}

void PuzzleFrame::select(Node& target) {
  Global* g = global();
  if (!g) return;
  FrameShared& s = shared();
  g->Play_Sound("clk_snd");
  s.mclip1 = &target;
  const Vec3 sc = target.local_scale();
  Tweens& tw = owner_.world().tweens();
  scale_Sequence = tw.sequence();
  scale_Sequence.append(tw.scale(target, {sc.x * 1.15f, sc.y * 1.15f, sc.z}, 0.5f))
      .append(tw.scale(target, sc, 0.5f))
      .loops(-1, LoopType::yoyo)
      .keep();
  s.current_target = nullptr;
  raise(target, target);
  light(target);
}

void PuzzleFrame::light(Node& piece) {
  unlight();
  // A gold frame just outside the piece's picture, a child of the piece so it pulses with it;
  // it leaves the piece's own colours alone, which the colour puzzles are read by. A masked
  // piece is framed round its window, just above the window's range of layers.
  const Picture* pic = nullptr;
  int order = 0;
  if (Sprite* sp = piece.sprite(); sp && sp->picture) {
    pic = sp->picture;
    order = sp->sorting_order + 1;
  } else if (SpriteMask* m = piece.mask(); m && m->picture) {
    pic = m->picture;
    order = m->front_order + 1;
  }
  if (!pic) return;
  World& w = owner_.world();
  if (held_picture) {
    Node& ring = w.create_node("held", &piece);
    Sprite& s = ring.add_sprite();
    s.picture = held_picture;
    s.sorting_order = order;
    const Vec2 at = pic->center_offset() - held_picture->center_offset();
    ring.set_local_position(flat(at));
    lit_ = &ring;
    return;
  }
  const Vec3 unit = piece.lossy_scale();
  const float line = kHeldFramePixels * w.camera().units_per_pixel();
  const Vec2 thick{line / std::max(unit.x, 1e-6f), line / std::max(unit.y, 1e-6f)};
  const Vec2 size = pic->world_size();
  lit_ = &plain_frame(w, piece, "held", pic->center_offset(),
                      {size.x + 2 * thick.x, size.y + 2 * thick.y}, thick, kHeldFrameColour, order);
}

void PuzzleFrame::unlight() {
  if (Node* n = lit_.get()) owner_.world().destroy(*n);
  lit_ = nullptr;
}

void PuzzleFrame::stop_pulse() {
  unlight();
  scale_Sequence.kill();
  Node* held = shared().mclip1.get();
  if (Property* rec = held ? record_of(*held) : nullptr)
    held->set_local_scale({rec->scale.x, rec->scale.y, 0});
}

void PuzzleFrame::exchange(Node& second, bool neighbour_test) {
  Global* g = global();
  FrameShared& s = shared();
  Node* held = s.mclip1.get();
  Property* a = held ? record_of(*held) : nullptr;
  Property* b = record_of(second);
  if (!g || !a || !b) return;
  s.mclip2 = &second;
  stop_pulse();
  s.temp_arr = data_->neighbours(a->val);
  const bool neighbours =
      std::find(s.temp_arr.begin(), s.temp_arr.end(), b->val) != s.temp_arr.end();
  if (neighbour_test && !neighbours && data_->move_condition) {
    refuse_feedback({held, &second});
    lower(*held);
    lower(second);
    s.mclip1 = nullptr;
    s.mclip2 = nullptr;
    return;
  }
  g->Play_Sound("move_btn_snd");
  s.move = false;
  swap_places(*held, second, kMoveSeconds);
  owner_.invoke("check_fun", kCheckDelay);
}

void PuzzleFrame::swap_places(Node& a, Node& b, float seconds) {
  FrameShared& s = shared();
  s.temp_pos1 = a.local_position().xy();
  s.temp_pos2 = b.local_position().xy();
  Tweens& tw = owner_.world().tweens();
  tw.local_move(a, flat(s.temp_pos2), seconds);
  tw.local_move(b, flat(s.temp_pos1), seconds);
  raise(b, a);
}

void PuzzleFrame::refuse_feedback(std::initializer_list<Node*> pieces) {
  if (Global* g = global()) {
    g->Play_Sound("wrong_clk_snd");
    g->shake_effect();
  }
  for (Node* p : pieces)
    if (p) flash(*p);
}

void PuzzleFrame::flash(Node& piece) {
  // A piece drawn through a mask shows its picture on a child: that one is tinted too.
  std::vector<Node*> tinted{&piece};
  for (std::size_t i = 0; i < piece.child_count(); ++i) tinted.push_back(piece.child(i));
  Tweens& tw = owner_.world().tweens();
  for (Node* n : tinted) {
    Sprite* sp = n->sprite();
    if (!sp) continue;
    Color own = sp->color;
    // A piece still blinking from an earlier refusal keeps the colour it had before that one.
    for (Flash& f : flashes_)
      if (f.node.get() == n && f.blink.is_playing()) {
        own = f.color;
        f.blink.kill();
      }
    std::erase_if(flashes_, [n](const Flash& f) { return f.node.get() == n; });
    NodeRef ref = n;
    auto tint = [ref, own](bool on) {
      if (Node* t = ref.get())
        if (Sprite* s = t->sprite())
          s->color = on ? Color{kRefusedTint.r, kRefusedTint.g, kRefusedTint.b, own.a} : own;
    };
    tint(true);
    Sequence blink = tw.sequence();
    blink.append_interval(kBlinkSeconds)
        .append_callback([tint] { tint(false); })
        .append_interval(kBlinkSeconds)
        .append_callback([tint] { tint(true); })
        .append_interval(kBlinkSeconds)
        .append_callback([tint] { tint(false); })
        .link(*n);
    flashes_.push_back({ref, own, blink});
  }
}

void PuzzleFrame::end_flashes() {
  for (Flash& f : flashes_) {
    f.blink.kill();
    if (Node* n = f.node.get())
      if (Sprite* s = n->sprite()) s->color = f.color;
  }
  flashes_.clear();
}

void PuzzleFrame::view_pressed() {
  if (!shared().look_told) {
    shared().look_told = true;
    Global* g = Global::of(owner_);
    Node* zc = g ? g->zoom_container.get() : nullptr;
    if (Node* tip = zc ? zc->child("look_tip") : nullptr) {
      tip->set_active(true);
      const int visit = visit_;
      owner_.invoke_fn(
          [this, visit] {
            if (visit_ == visit) hide_look_tip();
          },
          kLookTipSeconds);
    }
  }
  if (shared().mclip1) preview();
}

void PuzzleFrame::hide_look_tip() const {
  Global* g = Global::of(owner_);
  Node* zc = g ? g->zoom_container.get() : nullptr;
  if (Node* tip = zc ? zc->child("look_tip") : nullptr) tip->set_active(false);
}

Sequence PuzzleFrame::pop(Node& piece) const {
  Tweens& tw = owner_.world().tweens();
  const Vec3 sc = piece.local_scale();
  Sequence p = tw.sequence();
  p.append(tw.scale(piece, {sc.x * 1.4f, sc.y * 1.4f, sc.z}, 0.2f))
      .append(tw.scale(piece, sc, 0.2f))
      .keep();
  return p;
}

void PuzzleFrame::preview() {
  // A second press while the pieces turn would take its target angle from a half-turned piece.
  for (const Sequence& p : previews_)
    if (p.is_playing()) return;
  previews_.clear();
  Node* held = shared().mclip1.get();
  Property* rec = held ? record_of(*held) : nullptr;
  if (!rec) return;
  Tweens& tw = owner_.world().tweens();
  for (int e : data_->neighbours(rec->val)) {
    for (int i = 1; i <= data_->total_objects; ++i) {
      Node* n = owner_.node().child(piece_name(i));
      Property* r = n ? record_of(*n) : nullptr;
      if (!r || r->val != e) continue;
      const float z = std::nearbyint(n->local_rotation().z + 180.0f);
      Sequence flip = tw.sequence();
      flip.append(tw.rotate(*n, {0, 0, z}, style_.preview_first_half))
          .append(tw.rotate(*n, {0, 0, z - 180.0f}, 0.5f));
      flip.keep();
      previews_.push_back(flip);
    }
  }
}

// --- the check, the solve and the opening
// ---------------------------------------------------------

bool PuzzleFrame::book_exchange(bool lower_pieces) {
  FrameShared& s = shared();
  Node* held = s.mclip1.get();
  Node* second = s.mclip2.get();
  Property* a = held ? record_of(*held) : nullptr;
  Property* b = second ? record_of(*second) : nullptr;
  if (!a || !b) return false;
  std::swap(a->val, b->val);
  if (lower_pieces) {
    lower(*held);
    lower(*second);
  }
  s.mclip1 = nullptr;
  s.mclip2 = nullptr;
  return true;
}

void PuzzleFrame::verdict(bool solved) {
  Global* g = global();
  if (!g) return;
  if (solved) {
    if (data_->seen_val == 0 || content::flag_at(g->seen_arr, zoom_)) {
      solve();
      return;
    }
    owner_.world().log().error("Please Watch Hint...." + std::to_string(zoom_));
  }
  shared().move = true;
}

void PuzzleFrame::solve(const std::string& line) {
  Global* g = global();
  if (!g) return;
  World& w = owner_.world();
  w.log().info(line);
  g->mouse_enabled = false;
  if (content::flag_index_ok(owner_.node(), g->code_arr, zoom_, "zoom number"))
    g->code_arr[static_cast<std::size_t>(zoom_)] = true;
  // The clue goes into the same save: a player who quits before the next one must not lose
  // the clue that the next lock needs.
  const int hint = data_->saw_another_hint;
  if (hint != 0 && content::flag_index_ok(owner_.node(), g->seen_arr, hint, "clue number"))
    g->seen_arr[static_cast<std::size_t>(hint)] = true;
  g->SaveGame();
  if (data_->iobj_remove != 0)
    g->iobj_remove_conditions(data_->iobj_conditions, data_->iobj_remove);
  opening_zoom_ = zoom_;
  opening_hotspot_ = w.shared<Zoom_Touch::Shared>().current_zoom_mc;
  owner_.invoke("open_fun", kOpenDelay);
}

void PuzzleFrame::show_in_room() const {
  Node* hotspot = owner_.world().shared<Zoom_Touch::Shared>().current_zoom_mc.get();
  Node* look = hotspot ? hotspot->child("object") : nullptr;
  Node* places = look ? look->child("pieces") : nullptr;
  if (!places) return;
  for (int i = 1; i <= data_->total_objects; ++i) {
    Node* n = piece(i);
    const Property* rec = n ? record_of(*n) : nullptr;
    if (!rec) continue;
    std::string slot = "s";  // appended: g++ 12 at -O2 warns falsely of `"s" + std::to_string`
    slot += std::to_string(rec->val);
    Node* place = places->child(slot);
    if (!place || !place->sprite() || !n->sprite()) continue;
    place->sprite()->picture = n->sprite()->picture;
    place->set_active(true);
  }
}

void PuzzleFrame::open_fun() {
  Global* g = global();
  if (!g) return;
  g->Play_Sound("Dooropen_snd");
  bool closed = false;
  if (lodge::Zoom_Touch* zt = g->Zoom_Touch.get())
    closed = zt->puzzle_solved(opening_zoom_, opening_hotspot_.get());
  else
    owner_.world().log().error(owner_.node().path() +
                               ": Global holds no Zoom_Touch to close the view");
  g->mouse_enabled = true;
  // A view the player opened meanwhile stays open, and so does the controller's note of it.
  if (closed) g->zoom = false;
}

// --- leaving the view ----------------------------------------------------------------------------

void PuzzleFrame::end_visit() {
  ++visit_;
  end_flashes();
  for (Sequence& p : previews_) p.kill();
  previews_.clear();
  scale_Sequence.kill();
  unlight();
}

bool PuzzleFrame::leaving() const {
  if (style_.skip_button) hide_skip();
  hide_look_tip();
  const Global* g = Global::of(owner_);
  return !(g && g->inner_open);
}

bool PuzzleFrame::reset_pieces(bool reset_sort_orders) {
  if (!leaving()) return false;
  end_visit();
  Tweens& tw = owner_.world().tweens();
  for (int i = 1; i <= data_->total_objects; ++i) {
    Node* n = piece(i);
    Property* rec = n ? record_of(*n) : nullptr;
    if (!rec) continue;
    // An exchange's move tweens would otherwise carry the piece off its home after this.
    tw.kill_target(*n);
    n->set_local_position(flat(rec->position));
    n->set_local_scale({rec->scale.x, rec->scale.y, 0});
    n->set_local_rotation({0, 0, 0});
    rec->val = i;
    if (reset_sort_orders) set_order(*n, rec->sort_order);
  }
  shared().mclip1 = nullptr;
  shared().mclip2 = nullptr;
  return true;
}

}  // namespace lodge::puzzles
