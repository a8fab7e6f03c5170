#include "engine/components.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene_value.hpp"

#include "engine/load_context.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"

namespace lodge {

std::string BoxCollider::settle() {
  node().world().collider_changed(*this);
  return {};
}

void TextField::describe(Fields& f) {
  f.add("text", text).add("font", font).add("size", size).add("width", width).add("color", color);
  f.add("align", align).add("order", sorting_order).add("enabled", enabled);
}

std::string TextField::settle() {
  if (!(width >= 0)) {
    width = 0;
    return "width: expected 0 or more";
  }
  if (size > 0) return {};
  size = 0.5f;
  return "size: expected a line height above 0";
}

const FieldOps& FieldTraits<TextField::Align>::ops() {
  static const FieldOps o{FieldKind::scalar, "left, center or right",
                          [](void* m, const void* jp, LoadContext&) -> std::string {
                            const auto& j = *static_cast<const SceneValue*>(jp);
                            auto& a = *static_cast<TextField::Align*>(m);
                            if (j == "left")
                              a = TextField::Align::left;
                            else if (j == "center")
                              a = TextField::Align::center;
                            else if (j == "right")
                              a = TextField::Align::right;
                            else
                              return "expected left, center or right";
                            return {};
                          },
                          [](void* dst, const void* src) {
                            *static_cast<TextField::Align*>(dst) =
                                *static_cast<const TextField::Align*>(src);
                          }};
  return o;
}

std::string ClipAnimation::settle() {
  if (autoplay && std::find(clips.begin(), clips.end(), autoplay) == clips.end())
    clips.push_back(autoplay);
  return {};
}

void ParticleEffect::describe(Fields& f) {
  f.add("picture", picture).add("duration", duration).add("rate", rate);
  f.add("lifetime", lifetime).add("start_size", start_size).add("start_speed", start_speed);
  f.add("gravity", gravity).add("burst", burst).add("looping", looping);
  f.add("play_on_start", play_on_start).add("order", sorting_order).add("color", color);
}

// --- BoxCollider ---------------------------------------------------------------------------

void BoxCollider::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  node().world().collider_changed(*this);
}

void BoxCollider::refresh_rect() const {
  const Affine& m = node().world_matrix();
  float hx = size.x * 0.5f, hy = size.y * 0.5f;
  Vec2 corners[4] = {{offset.x - hx, offset.y - hy},
                     {offset.x + hx, offset.y - hy},
                     {offset.x - hx, offset.y + hy},
                     {offset.x + hx, offset.y + hy}};
  Rect r{1e30f, 1e30f, -1e30f, -1e30f};
  for (Vec2 c : corners) {
    Vec3 w = m.apply({c.x, c.y, 0});
    r.min_x = std::min(r.min_x, w.x), r.max_x = std::max(r.max_x, w.x);
    r.min_y = std::min(r.min_y, w.y), r.max_y = std::max(r.max_y, w.y);
  }
  rect_ = r;
  rect_size_ = size;
  rect_offset_ = offset;
  rect_stale_ = false;
}

int BoxCollider::pick_order() const {
  if (Sprite* s = node().sprite()) return s->sorting_order;
  if (TextField* t = node().text()) return t->sorting_order;
  return 0;
}

// --- ClipAnimation --------------------------------------------------------------------------

bool ClipAnimation::play(std::string_view name) {
  for (const Clip* c : clips) {
    if (c && c->name == name) {
      playing_ = c;
      time_ = 0;
      apply(0);
      return true;
    }
  }
  return false;
}

void ClipAnimation::advance(float dt) {
  if (!playing_) return;
  time_ += dt;
  const Clip* c = playing_;
  if (time_ >= c->length) {
    if (c->loop && c->length > 0) {
      time_ = std::fmod(time_, c->length);
    } else {
      apply(c->length);
      playing_ = nullptr;
      return;
    }
  }
  apply(time_);
}

namespace {

Vec3 sample(const std::vector<Clip::Key>& keys, float t) {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const Clip::Key &a = keys[i - 1], &b = keys[i];
      float span = b.time - a.time;
      return span <= 0 ? b.value : lerp(a.value, b.value, (t - a.time) / span);
    }
  }
  return keys.back().value;
}

}  // namespace

void ClipAnimation::apply(float t) {
  for (const Clip::Track& track : playing_->tracks) {
    Node* target = track.path.empty() ? &node() : node().find(track.path);
    if (!target) continue;
    Vec3 v = sample(track.keys, t);
    switch (track.property) {
      case Clip::Property::local_position:
        target->set_local_position(v);
        break;
      case Clip::Property::local_scale:
        target->set_local_scale(v);
        break;
      case Clip::Property::local_rotation:
        target->set_local_rotation(v);
        break;
      case Clip::Property::alpha:
        if (Sprite* s = target->sprite()) s->set_alpha(v.x);
        if (TextField* tf = target->text()) tf->color.a = v.x;
        break;
      case Clip::Property::active:
        // Switching the animated node itself off would stop the clip mid-way.
        if (target != &node()) target->set_active(v.x >= 0.5f);
        break;
    }
  }
}

// --- ParticleEffect -------------------------------------------------------------------------

void ParticleEffect::play() {
  emitting_ = true;
  burst_pending_ = true;
  elapsed_ = 0;
  emit_debt_ = 0;
}

void ParticleEffect::emit(Random& random) {
  Particle p;
  p.position = node().position();
  float angle = random.range(0.0f, 6.2831853f);
  float speed = start_speed * random.range(0.5f, 1.0f);
  p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
  p.lifetime = lifetime * random.range(0.75f, 1.0f);
  p.size = start_size;
  particles_.push_back(p);
}

void ParticleEffect::advance(float dt, Random& random) {
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.position = p.position + Vec3{p.velocity.x * dt, p.velocity.y * dt, 0};
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!emitting_) return;
  if (burst_pending_) {
    burst_pending_ = false;
    for (int i = 0; i < burst; ++i) emit(random);
  }
  elapsed_ += dt;
  emit_debt_ += rate * dt;
  // Bounded so a long stall cannot flood the effect.
  for (int i = 0; emit_debt_ >= 1 && i < 1000; ++i, emit_debt_ -= 1) emit(random);
  if (elapsed_ >= duration) {
    if (looping) {
      elapsed_ = 0;
    } else {
      emitting_ = false;
    }
  }
}

}  // namespace lodge
