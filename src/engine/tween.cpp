#include "engine/tween.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "engine/node.hpp"
#include "engine/world.hpp"

namespace lodge {

namespace detail {

enum class Kind { move, local_move, local_axis, scale, rotate, fade, shake, sequence };

// One tween or sequence. Top-level ones are owned by Tweens, the others by their sequence;
// handles only watch.
//
// Time: `elapsed` runs from 0 to total() = duration × passes, the delay not included. It
// falls into passes of `duration` seconds; a yo-yo's odd passes run backwards. A sequence
// places its items on a timeline of `duration` seconds and moves a playhead (`pos`) along it.
struct TweenCore {
  struct Item {
    double start = 0;                  // on the sequence's timeline, the item's delay included
    std::shared_ptr<TweenCore> tween;  // null for a callback
    std::function<void()> callback;
  };

  TweenCore(Kind k, World& w) : kind(k), world(&w), held_frame(w.frame()) {}

  Kind kind;
  World* world;
  std::weak_ptr<Node> target;  // a sequence's: the node it is linked to, if any
  bool has_target = false;
  std::weak_ptr<TweenCore> parent;
  bool nested = false;

  // Settings.
  double duration = 0;
  double delay = 0;
  Ease ease = Ease::out_quad;
  int loops = 1;
  LoopType loop_type = LoopType::restart;
  bool keep = false;
  std::function<void()> on_complete, on_update;

  // Values. `from` is taken at the start unless given; fade keeps the sprite's alpha in x and
  // the text's in y; one-axis moves and fades use x of `from` and `to`.
  Vec3 from, to;
  bool has_from = false;
  int axis = 0;
  Vec3 arc;  // rotation: signed degrees to turn per axis, each within (-180, 180]
  Vec3 strength;
  int vibrato = 10;
  float randomness = 90;
  bool fade_out = true;
  std::vector<Vec3> points;  // shake: offsets reached at the end of each move; the last is 0

  // Sequence.
  std::vector<Item> items;
  double last_start = 0;  // where the last appended or joined tween went

  // Progress.
  bool updated = false;  // has had an update (delay included)
  bool started = false;  // start values taken
  bool complete = false, paused = false, dead = false;
  bool before = false;  // in a sequence: the playhead is before this tween
  double delay_left = 0;
  double elapsed = 0;
  double pos = 0;            // sequence: the playhead
  double passed = -1;        // sequence: callbacks up to here ran in this forward pass
  std::uint64_t held_frame;  // made or restarted in this frame: first update in the next
  std::uint64_t epoch = 0;   // moves on at each kill, restart, rewind and completion

  // -1: endless. Zero-length tweens and endless ones inside sequences play once.
  long passes() const {
    if (duration <= 0) return 1;
    if (loops < 0) return nested ? 1 : -1;
    return std::max(loops, 1);
  }
  double total() const {
    long n = passes();
    return n < 0 ? std::numeric_limits<double>::infinity() : duration * static_cast<double>(n);
  }
};

}  // namespace detail

using detail::Kind;
using Core = detail::TweenCore;

namespace {

constexpr double kEpsilon = 1e-6;  // seconds; as the world's delayed calls

// A run of updates of one top-level tween; it stops when a callback repositions or kills it.
struct Run {
  Core* root;
  std::uint64_t epoch;
  bool stopped() const { return root->epoch != epoch; }
};

bool call(const std::function<void()>& fn, const Run& run) {
  if (fn) {
    auto copy = fn;  // the callback may replace or drop the original
    copy();
  }
  return !run.stopped();
}

// a + (b - a) t, exact at both ends so a finished tween sits exactly on its target.
float mix(float a, float b, float t) {
  return a * (1 - t) + b * t;
}
Vec3 mix(Vec3 a, Vec3 b, float t) {
  return {mix(a.x, b.x, t), mix(a.y, b.y, t), mix(a.z, b.z, t)};
}

float& axis_of(Vec3& v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Signed turn from a to b in (-180, 180].
float shorter_arc(float a, float b) {
  float d = normalize_degrees(b - a);
  return d > 180 ? d - 360 : d;
}

bool destroyed(const std::weak_ptr<Node>& ref, World& world) {
  auto n = ref.lock();
  return !n || (n->marked_for_destroy() && &n->root() != &world.root());
}

// True when the tween's node, a linked node, or the node of any live tween in a sequence is gone.
bool lost(const Core& c) {
  if (c.has_target && destroyed(c.target, *c.world)) return true;
  for (const auto& item : c.items)
    if (item.tween && !item.tween->dead && lost(*item.tween)) return true;
  return false;
}

void make_shake_points(Core& c) {
  constexpr float rad = std::numbers::pi_v<float> / 180.0f;
  Random& random = c.world->random();
  // Bounded before the cast: a long or wild shake must not overflow the count.
  double moves = std::clamp(static_cast<double>(c.vibrato) * c.duration, 2.0, 100000.0);
  int n = static_cast<int>(moves);
  float spread = std::clamp(c.randomness, 0.0f, 180.0f);
  float angle = random.range(0.0f, 360.0f);
  float depth = c.strength.z != 0 ? random.range(0.0f, 360.0f) : 0.0f;
  c.points.assign(static_cast<std::size_t>(n), Vec3{});
  for (int i = 0; i + 1 < n; ++i) {
    if (i > 0) {
      // Roughly back the other way, within the randomness.
      angle += 180 + random.range(-spread, spread);
      if (c.strength.z != 0) depth += 180 + random.range(-spread, spread);
    }
    float f = c.fade_out ? 1 - static_cast<float>(i) / static_cast<float>(n - 1) : 1;
    c.points[static_cast<std::size_t>(i)] = {c.strength.x * std::cos(angle * rad) * f,
                                             c.strength.y * std::sin(angle * rad) * f,
                                             c.strength.z * std::sin(depth * rad) * f};
  }
}

Vec3 shake_offset(const Core& c, double pos) {
  if (pos <= 0 || c.points.empty()) return {};
  if (pos >= c.duration) return c.points.back();
  double move = c.duration / static_cast<double>(c.points.size());
  auto i = std::min(c.points.size() - 1, static_cast<std::size_t>(pos / move));
  float t = static_cast<float>((pos - static_cast<double>(i) * move) / move);
  Vec3 a = i == 0 ? Vec3{} : c.points[i - 1];
  return mix(a, c.points[i], ease_value(c.ease, t));
}

// Takes the start values (a sequence sorts its timeline instead).
void start(Core& c) {
  c.started = true;
  if (c.kind == Kind::sequence) {
    // Stable, as the order items were added in breaks ties. A timeline holds a few items,
    // nearly always added in order: each finds its place among those before it (after any of
    // the same time), as a merge sort would place it, with far less code.
    auto later = [](double t, const Core::Item& i) { return t < i.start; };
    for (auto it = c.items.begin(); it != c.items.end(); ++it)
      std::rotate(std::upper_bound(c.items.begin(), it, it->start, later), it, it + 1);
    c.pos = 0;
    c.passed = -1;
    return;
  }
  auto node = c.target.lock();
  if (!node) return;
  switch (c.kind) {
    case Kind::move:
      if (!c.has_from) c.from = node->position();
      break;
    case Kind::local_move:
    case Kind::shake:
      if (!c.has_from) c.from = node->local_position();
      if (c.kind == Kind::shake) make_shake_points(c);
      break;
    case Kind::local_axis:
      if (!c.has_from) {
        Vec3 p = node->local_position();
        c.from.x = axis_of(p, c.axis);
      }
      break;
    case Kind::scale:
      if (!c.has_from) c.from = node->local_scale();
      break;
    case Kind::rotate:
      c.from = c.has_from ? Vec3{normalize_degrees(c.from.x), normalize_degrees(c.from.y),
                                 normalize_degrees(c.from.z)}
                          : node->local_rotation();
      c.arc = {shorter_arc(c.from.x, c.to.x), shorter_arc(c.from.y, c.to.y),
               shorter_arc(c.from.z, c.to.z)};
      break;
    case Kind::fade:
      if (c.has_from) {
        c.from.y = c.from.x;
      } else {
        Sprite* s = node->sprite();
        TextField* t = node->text();
        c.from.x = s ? s->alpha() : t ? t->color.a : 1;
        c.from.y = t ? t->color.a : c.from.x;
      }
      break;
    case Kind::sequence:
      break;
  }
}

// Sets a leaf tween's node to its value at `pos` seconds into a pass (negative: the start).
void apply(const Core& c, double pos) {
  auto node = c.target.lock();
  if (!node) return;
  float e = c.before || pos < 0 ? 0.0f
            : c.duration <= 0   ? 1.0f
                                : ease_value(c.ease, static_cast<float>(pos / c.duration));
  switch (c.kind) {
    case Kind::move:
      node->set_position(mix(c.from, c.to, e));
      break;
    case Kind::local_move:
      node->set_local_position(mix(c.from, c.to, e));
      break;
    case Kind::local_axis: {
      Vec3 p = node->local_position();
      axis_of(p, c.axis) = mix(c.from.x, c.to.x, e);
      node->set_local_position(p);
      break;
    }
    case Kind::scale:
      node->set_local_scale(mix(c.from, c.to, e));
      break;
    case Kind::rotate:
      node->set_local_rotation(e == 1 ? c.to : c.from + c.arc * e);
      break;
    case Kind::fade:
      if (Sprite* s = node->sprite())
        s->set_alpha(std::clamp(mix(c.from.x, c.to.x, e), 0.0f, 1.0f));
      if (TextField* t = node->text())
        t->color.a = std::clamp(mix(c.from.y, c.to.x, e), 0.0f, 1.0f);
      break;
    case Kind::shake:
      node->set_local_position(c.from + shake_offset(c, c.before ? 0 : pos));
      break;
    case Kind::sequence:
      break;
  }
}

bool advance(Core& c, double t0, double t1, const Run& run);

// Moves a tween of a sequence to `local` seconds from its place on the timeline (negative:
// the playhead has not reached it).
bool drive(Core& m, double local, bool forward, const Run& run) {
  if (m.dead) return true;
  bool fresh = !m.started;
  if (fresh) {
    if (local < 0) return true;
    start(m);
  }
  double total = m.total();
  double t = std::clamp(local, 0.0, total);
  bool before = local < 0;
  if (!fresh && t == m.elapsed && before == m.before) return true;
  bool was_done = !fresh && m.complete;
  double t0 = m.elapsed;
  m.elapsed = t;
  m.before = before;
  m.complete = !before && t >= total;
  if (!advance(m, t0, t, run)) return false;
  if (m.dead) return true;
  if (!call(m.on_update, run)) return false;
  if (forward && m.complete && !was_done && !m.dead) return call(m.on_complete, run);
  return true;
}

// Moves a sequence's playhead to `to`, driving its tweens and, going forwards, running the
// callbacks passed (unless `callbacks` is false: a jump).
bool seek(Core& s, double to, bool callbacks, const Run& run) {
  bool forward = to >= s.pos && !s.before;
  s.pos = to;
  std::size_t n = s.items.size();
  // Every callback after where the playhead was runs, those of one time included; one that a
  // callback's own seek already ran is not run again.
  const double from = s.passed;
  for (std::size_t k = 0; k < n; ++k) {
    Core::Item& item = s.items[forward ? k : n - 1 - k];
    if (item.tween) {
      if (!drive(*item.tween, to - item.start, forward, run)) return false;
    } else if (forward && from < item.start && s.passed <= item.start && item.start <= to) {
      s.passed = item.start;
      if (callbacks && !call(item.callback, run)) return false;
    }
    if (s.dead) return true;
  }
  s.passed = forward ? std::max(s.passed, to) : to > 0 ? std::min(s.passed, to) : -1;
  return true;
}

// Shows the tween at `pos` seconds into its current pass.
bool show(Core& c, double pos, const Run& run) {
  if (c.kind != Kind::sequence) {
    apply(c, pos);
    return true;
  }
  double at =
      c.duration > 0 ? c.duration * ease_value(c.ease, static_cast<float>(pos / c.duration)) : 0;
  return seek(c, at, true, run);
}

// Entering pass k: a restarting sequence jumps to the pass's first end; a new forward pass
// runs its callbacks again.
bool begin_pass(Core& c, long k, bool forward, const Run& run) {
  if (c.kind != Kind::sequence) return true;
  if (c.loop_type == LoopType::restart) {
    if (!seek(c, forward ? 0 : c.duration, false, run)) return false;
    if (forward) c.passed = -1;
  } else if (forward && k % 2 == 0) {
    c.passed = -1;
  }
  return true;
}

// Plays from t0 to t1 (either way), pass by pass.
bool advance(Core& c, double t0, double t1, const Run& run) {
  const double d = c.duration;
  if (d <= 0) return show(c, 0, run);
  const long n = c.passes();
  const bool yoyo = c.loop_type == LoopType::yoyo;
  // A time on a pass boundary belongs to the pass that ends there.
  auto pass_of = [&](double t) {
    long k = t <= 0 ? 0 : static_cast<long>(std::ceil(t / d)) - 1;
    return std::max(0L, n > 0 ? std::min(k, n - 1) : k);
  };
  auto pos_in = [&](long k, double t) {
    double p = std::clamp(t - static_cast<double>(k) * d, 0.0, d);
    return yoyo && k % 2 ? d - p : p;
  };
  long k0 = pass_of(t0), k1 = pass_of(t1);
  if (t1 >= t0) {
    for (long k = k0; k <= k1; ++k) {
      if (k > k0 && !begin_pass(c, k, true, run)) return false;
      double t = k == k1 ? t1 : static_cast<double>(k + 1) * d;
      if (!show(c, pos_in(k, t), run)) return false;
    }
  } else {
    for (long k = k0; k >= k1; --k) {
      if (k < k0 && !begin_pass(c, k, false, run)) return false;
      double t = k == k1 ? t1 : static_cast<double>(k) * d;
      if (!show(c, pos_in(k, t), run)) return false;
    }
  }
  return true;
}

// Puts a started tween back at its beginning without callbacks.
void reset(Core& c, const Run& run) {
  if (!c.started) return;
  if (c.kind == Kind::sequence) {
    seek(c, 0, false, run);
    c.passed = -1;
  } else {
    apply(c, -1);
  }
}

// Stops a tween for good; with `complete`, first plays it to its end and runs on_complete.
void kill_core(Core& c, bool complete) {
  if (c.dead) return;
  Run run{&c, ++c.epoch};
  if (complete && !c.complete && !lost(c)) {  // a kept tween at its end has completed
    c.delay_left = 0;
    if (!c.started) start(c);
    double end = c.total();
    if (std::isinf(end)) {
      // The end of the forward pass under way, or of the next one.
      long k = c.elapsed <= 0 ? 0 : static_cast<long>(std::ceil(c.elapsed / c.duration)) - 1;
      if (c.loop_type == LoopType::yoyo && k % 2) ++k;
      end = static_cast<double>(k + 1) * c.duration;
    }
    double t0 = c.elapsed;
    c.updated = true;  // being played: no more appends
    c.elapsed = end;
    c.before = false;
    c.complete = true;
    if (!advance(c, t0, end, run) || c.dead) return;
    if (!call(c.on_complete, run) || c.dead) return;
  }
  c.dead = true;
  ++c.epoch;
}

// An update of a top-level tween.
void step(Core& c, double dt) {
  Run run{&c, c.epoch};
  c.updated = true;
  if (c.delay_left > 0) {
    c.delay_left -= dt;
    if (c.delay_left > kEpsilon) return;
    dt = std::max(0.0, -c.delay_left);
    c.delay_left = 0;
  }
  if (!c.started) start(c);
  double total = c.total();
  double t0 = c.elapsed;
  double t1 = t0 + dt;
  if (t1 > total - kEpsilon) t1 = total;
  c.elapsed = t1;
  if (!advance(c, t0, t1, run)) return;
  if (!call(c.on_update, run)) return;
  if (t1 < total) return;
  c.complete = true;
  Run done{&c, ++c.epoch};
  if (!call(c.on_complete, done)) return;
  if (!c.keep) {
    c.dead = true;
    ++c.epoch;
  }
}

// The top-level tween that drives this one, when it and every sequence between are alive.
std::shared_ptr<Core> live_root(std::shared_ptr<Core> c) {
  while (c && !c->dead && c->nested) c = c->parent.lock();
  return c && !c->dead ? c : nullptr;
}

int hit_target(Core& c, const Node& node, bool complete) {
  if (c.dead) return 0;
  if (c.has_target && c.target.lock().get() == &node) {
    kill_core(c, complete);
    return 1;
  }
  int hits = 0;
  for (std::size_t i = 0; i < c.items.size(); ++i)
    if (auto& m = c.items[i].tween) hits += hit_target(*m, node, complete);
  return hits;
}

}  // namespace

float ease_value(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr float pi = std::numbers::pi_v<float>;
  constexpr float c1 = 1.70158f, c3 = c1 + 1;
  switch (ease) {
    case Ease::linear:
      return t;
    case Ease::in_quad:
      return t * t;
    case Ease::out_quad:
      return t * (2 - t);
    case Ease::in_out_quad: {
      float u = 2 - 2 * t;
      return t < 0.5f ? 2 * t * t : 1 - u * u / 2;
    }
    case Ease::in_cubic:
      return t * t * t;
    case Ease::out_cubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::in_out_cubic: {
      float u = 2 - 2 * t;
      return t < 0.5f ? 4 * t * t * t : 1 - u * u * u / 2;
    }
    case Ease::in_sine:
      return 1 - std::cos(t * pi / 2);
    case Ease::out_sine:
      return std::sin(t * pi / 2);
    case Ease::in_out_sine:
      return (1 - std::cos(t * pi)) / 2;
    case Ease::in_back:
      return c3 * t * t * t - c1 * t * t;
    case Ease::out_back: {
      float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::out_bounce: {
      constexpr float n1 = 7.5625f, d1 = 2.75f;
      auto arc = [](float u, float top) { return n1 * u * u + top; };
      if (t < 1 / d1) return arc(t, 0);
      if (t < 2 / d1) return arc(t - 1.5f / d1, 0.75f);
      if (t < 2.5f / d1) return arc(t - 2.25f / d1, 0.9375f);
      return arc(t - 2.625f / d1, 0.984375f);
    }
  }
  return t;
}

// --- the handle -----------------------------------------------------------------------------

Tween& Tween::delay(float seconds) {
  if (auto c = lock(); c && !c->nested) {
    c->delay = std::max(0.0f, seconds);
    if (!c->updated) c->delay_left = c->delay;  // else from the next restart
  }
  return *this;
}

Tween& Tween::ease(Ease ease) {
  if (auto c = lock()) c->ease = ease;
  return *this;
}

Tween& Tween::loops(int count, LoopType type) {
  if (auto c = lock(); c && !c->nested) {
    c->loops = count < 0 ? -1 : std::max(count, 1);
    c->loop_type = type;
  }
  return *this;
}

Tween& Tween::on_complete(std::function<void()> fn) {
  if (auto c = lock()) c->on_complete = std::move(fn);
  return *this;
}

Tween& Tween::on_update(std::function<void()> fn) {
  if (auto c = lock()) c->on_update = std::move(fn);
  return *this;
}

Tween& Tween::keep(bool on) {
  if (auto c = lock()) c->keep = on;
  return *this;
}

Tween& Tween::from(Vec3 value) {
  if (auto c = lock(); c && !c->started) {
    c->from = value;
    c->has_from = true;
  }
  return *this;
}

Tween& Tween::from(float value) {
  return from(Vec3{value, value, value});
}

void Tween::kill(bool complete) {
  if (auto c = lock()) kill_core(*c, complete);
}

void Tween::restart() {
  auto c = lock();
  if (!c || c->dead || c->nested) return;
  Run run{c.get(), ++c->epoch};
  reset(*c, run);
  c->elapsed = 0;
  c->delay_left = c->delay;
  c->complete = c->paused = false;
  c->held_frame = c->world->frame();
}

void Tween::rewind() {
  restart();
  pause();
}

void Tween::pause() {
  if (auto c = lock(); c && !c->nested) c->paused = true;
}

void Tween::play() {
  if (auto c = lock(); c && !c->nested) c->paused = false;
}

bool Tween::is_active() const {
  return live_root(lock()) != nullptr;
}

bool Tween::is_playing() const {
  auto c = lock();
  auto root = live_root(c);
  return root && !c->complete && !root->paused && !root->complete;
}

bool Tween::is_complete() const {
  auto c = lock();
  return live_root(c) && c->complete;
}

float Tween::duration() const {
  auto c = lock();
  return c ? static_cast<float>(c->duration) : 0.0f;
}

// --- sequences ------------------------------------------------------------------------------

namespace {

bool refuse(const Core& s, const char* why) {
  s.world->log().warning(std::string("tween: not added to the sequence: ") + why);
  return false;
}

// A sequence grows until its first update, and only while it is not inside another.
bool can_grow(const Core& s) {
  if (s.dead) return false;
  if (s.updated || s.nested) return refuse(s, "the sequence has started or is in another");
  return true;
}

}  // namespace

Sequence& Sequence::place(Place where, float seconds, const Tween& tween) {
  auto s = lock();
  if (!s || !can_grow(*s)) return *this;
  auto m = tween.lock();
  if (!m || m->dead) {
    refuse(*s, "the tween is gone");
    return *this;
  }
  if (m == s || m->nested || m->updated) {
    refuse(*s, "the tween has started or is in a sequence");
    return *this;
  }
  double at = where == Place::at_end      ? s->duration
              : where == Place::with_last ? s->last_start
                                          : std::max(0.0, static_cast<double>(seconds));
  m->nested = true;
  m->parent = s;
  Core::Item item{at + m->delay, m, nullptr};
  s->duration = std::max(s->duration, item.start + m->total());
  s->last_start = at;
  s->items.push_back(std::move(item));
  return *this;
}

Sequence& Sequence::append(const Tween& tween) {
  return place(Place::at_end, 0, tween);
}
Sequence& Sequence::join(const Tween& tween) {
  return place(Place::with_last, 0, tween);
}
Sequence& Sequence::insert(float seconds, const Tween& tween) {
  return place(Place::at_time, seconds, tween);
}

Sequence& Sequence::append_interval(float seconds) {
  if (auto s = lock(); s && can_grow(*s)) s->duration += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::append_callback(std::function<void()> fn) {
  if (auto s = lock(); s && can_grow(*s)) s->items.push_back({s->duration, nullptr, std::move(fn)});
  return *this;
}

Sequence& Sequence::link(Node& node) {
  if (auto s = lock()) {
    s->target = node.weak_from_this();
    s->has_target = true;
  }
  return *this;
}

// --- the world's tweens ---------------------------------------------------------------------

Tweens::Tweens(World& world) : world_(&world) {}

Tweens::~Tweens() = default;

Tween Tweens::add(std::shared_ptr<Core> core) {
  tweens_.push_back(core);
  return Tween(core);
}

namespace {

std::shared_ptr<Core> leaf(World& world, Kind kind, Node& node, float seconds, Vec3 to) {
  auto c = std::make_shared<Core>(kind, world);
  c->target = node.weak_from_this();
  c->has_target = true;
  c->duration = std::max(0.0f, seconds);
  c->to = to;
  return c;
}

}  // namespace

Tween Tweens::move(Node& node, Vec3 to, float seconds) {
  return add(leaf(*world_, Kind::move, node, seconds, to));
}

Tween Tweens::local_move(Node& node, Vec3 to, float seconds) {
  return add(leaf(*world_, Kind::local_move, node, seconds, to));
}

Tween Tweens::local_move_x(Node& node, float to, float seconds) {
  return add(leaf(*world_, Kind::local_axis, node, seconds, {to, 0, 0}));
}

Tween Tweens::local_move_y(Node& node, float to, float seconds) {
  auto c = leaf(*world_, Kind::local_axis, node, seconds, {to, 0, 0});
  c->axis = 1;
  return add(std::move(c));
}

Tween Tweens::local_move_z(Node& node, float to, float seconds) {
  auto c = leaf(*world_, Kind::local_axis, node, seconds, {to, 0, 0});
  c->axis = 2;
  return add(std::move(c));
}

Tween Tweens::scale(Node& node, Vec3 to, float seconds) {
  return add(leaf(*world_, Kind::scale, node, seconds, to));
}

Tween Tweens::rotate(Node& node, Vec3 to, float seconds) {
  Vec3 wrapped{normalize_degrees(to.x), normalize_degrees(to.y), normalize_degrees(to.z)};
  return add(leaf(*world_, Kind::rotate, node, seconds, wrapped));
}

Tween Tweens::fade(Node& node, float to_alpha, float seconds) {
  return add(leaf(*world_, Kind::fade, node, seconds, {to_alpha, 0, 0}));
}

Tween Tweens::shake_position(Node& node, float seconds, Vec3 strength, int vibrato,
                             float randomness, bool fade_out) {
  auto c = leaf(*world_, Kind::shake, node, seconds, {});
  c->strength = strength;
  c->vibrato = std::max(vibrato, 0);
  c->randomness = randomness;
  c->fade_out = fade_out;
  return add(std::move(c));
}

Sequence Tweens::sequence() {
  auto c = std::make_shared<Core>(Kind::sequence, *world_);
  c->ease = Ease::linear;
  tweens_.push_back(c);
  return Sequence(c);
}

void Tweens::update(float dt) {
  const std::uint64_t frame = world_->frame();
  // Tweens made during the loop wait for the next frame, so the count is taken first.
  const std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::shared_ptr<Core> c = tweens_[i];  // a callback may drop the last other owner
    if (c->dead || c->nested) continue;
    if (lost(*c)) {
      c->dead = true;
      ++c->epoch;
      continue;
    }
    if (c->paused || c->complete || c->held_frame == frame) continue;
    step(*c, dt);
  }
  std::erase_if(tweens_, [](const std::shared_ptr<Core>& c) { return c->dead || c->nested; });
}

int Tweens::kill_target(Node& node, bool complete) {
  int hits = 0;
  // By index: a completing tween's callback may make more.
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    std::shared_ptr<Core> c = tweens_[i];
    if (!c->nested) hits += hit_target(*c, node, complete);
  }
  return hits;
}

void Tweens::kill_all(bool complete) {
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    std::shared_ptr<Core> c = tweens_[i];
    if (!c->nested) kill_core(*c, complete);
  }
}

std::size_t Tweens::count() const {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(),
                    [](const std::shared_ptr<Core>& c) { return !c->dead && !c->nested; }));
}

}  // namespace lodge
