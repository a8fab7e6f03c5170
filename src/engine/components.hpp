#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets.hpp"
#include "engine/fields.hpp"
#include "engine/math.hpp"

namespace lodge {

class Node;

// Every component lists its scene settings once, in `describe`, by their names in a scene
// file, as behaviours do: the loader, the copy of a node and the checks all walk that list.
// `settle` runs after the settings were loaded or copied: it brings what follows from them
// up to date and says what is wrong with them, or nothing. `shorthand`, when a component has
// one, is the setting a scene may give alone in the component's place ("sprite": "door").

// Components belong to exactly one node and live as long as it does.
class Component {
 public:
  explicit Component(Node& node) : node_(&node) {}
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  Node& node() const { return *node_; }

 private:
  Node* node_;
};

class Sprite : public Component {
 public:
  using Component::Component;
  const Picture* picture = nullptr;
  int sorting_order = 0;
  Color color;
  bool enabled = true;

  float alpha() const { return color.a; }
  void set_alpha(float a) { color.a = a; }

  static constexpr const char* shorthand = "picture";
  void describe(Fields& f) {
    f.add("picture", picture).add("order", sorting_order).add("color", color);
    f.add("alpha", color.a).add("enabled", enabled);
  }
  std::string settle() { return {}; }
};

// Sprites whose sorting order lies in (back_order, front_order] show only inside the mask.
class SpriteMask : public Component {
 public:
  using Component::Component;
  const Picture* picture = nullptr;
  int front_order = 0;
  int back_order = 0;
  bool enabled = true;

  static constexpr const char* shorthand = nullptr;
  void describe(Fields& f) {
    f.add("picture", picture).add("front", front_order).add("back", back_order);
    f.add("enabled", enabled);
  }
  std::string settle() { return {}; }
};

// One cache line holds everything a pick reads (the node, size, offset, the kept box), so
// a pick over thousands of colliders costs one memory read for each.
class alignas(64) BoxCollider : public Component {
 public:
  BoxCollider(Node& node, std::uint64_t id) : Component(node), id_(id) {}

  Vec2 size{1, 1};
  Vec2 offset;
  bool trigger = false;

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  std::uint64_t id() const { return id_; }
  // The world box around the collider's corners, rotation and squash included. Picks and
  // overlaps ask for it for every collider every frame, so it is kept until the node's
  // transform, the size or the offset change.
  Rect world_rect() const {
    // Compared as bits: cheaper than float compares, and a NaN size cannot force a refresh
    // on every call.
    using Bits = std::uint64_t;
    if (rect_stale_ || __builtin_bit_cast(Bits, size) != __builtin_bit_cast(Bits, rect_size_) ||
        __builtin_bit_cast(Bits, offset) != __builtin_bit_cast(Bits, rect_offset_))
      refresh_rect();
    return rect_;
  }
  // The sorting order the pointer pick uses: the node's sprite's, else 0.
  int pick_order() const;
  static constexpr const char* shorthand = nullptr;
  void describe(Fields& f) {
    f.add("size", size).add("offset", offset).add("trigger", trigger).add("enabled", enabled_);
  }
  // The world's list of colliders a pick looks through follows the enabled flag.
  std::string settle();

 private:
  friend class World;
  friend class Node;
  void refresh_rect() const;
  bool enabled_ = true;
  mutable bool rect_stale_ = true;  // set by the node when its world transform changes
  mutable Vec2 rect_size_, rect_offset_;
  mutable Rect rect_;
  std::uint64_t id_;
  std::int64_t slot_ = -1;  // index in the world's list of live colliders, or -1
};

class TextField : public Component {
 public:
  using Component::Component;
  enum class Align { left, center, right };
  std::string text;
  const Font* font = nullptr;
  float size = 0.5f;  // line height in world units
  // Lines longer than this, in the node's units, break between words onto the next; 0 keeps
  // every line as written.
  float width = 0;
  Color color;
  Align align = Align::center;
  int sorting_order = 0;
  bool enabled = true;

  static constexpr const char* shorthand = "text";
  void describe(Fields& f);
  std::string settle();
};

template <>
struct FieldTraits<TextField::Align> {
  static const FieldOps& ops();
};

// Plays named clips from the scene on request, advanced with the world clock.
class ClipAnimation : public Component {
 public:
  using Component::Component;
  std::vector<const Clip*> clips;
  const Clip* autoplay = nullptr;

  // Starts the named clip from its beginning; false when this node does not hold it.
  bool play(std::string_view name);
  void stop() { playing_ = nullptr; }
  bool is_playing() const { return playing_ != nullptr; }
  const Clip* current() const { return playing_; }
  void advance(float dt);

  static constexpr const char* shorthand = nullptr;
  void describe(Fields& f) { f.add("clips", clips).add("autoplay", autoplay); }
  // The clip it plays on its own is one of its clips.
  std::string settle();

 private:
  void apply(float t);
  const Clip* playing_ = nullptr;
  float time_ = 0;
};

// A simple emitter: particles leave the node's world position when it plays and live in
// world space, so moving the node after a start moves where new ones appear.
class ParticleEffect : public Component {
 public:
  using Component::Component;
  struct Particle {
    Vec3 position;
    Vec2 velocity;
    float age = 0, lifetime = 1, size = 0.1f;
  };
  // Settings
  const Picture* picture = nullptr;
  float duration = 1;
  bool looping = false;
  bool play_on_start = false;
  float rate = 20;  // particles per second while emitting
  int burst = 0;    // particles at the start of each play
  float lifetime = 1;
  float start_size = 0.1f;
  float start_speed = 1;
  float gravity = 0;
  Color color;
  int sorting_order = 0;

  void play();
  void stop() { emitting_ = false; }
  void clear() { particles_.clear(); }
  bool is_playing() const { return emitting_ || !particles_.empty(); }
  bool is_emitting() const { return emitting_; }
  const std::vector<Particle>& particles() const { return particles_; }
  void advance(float dt, class Random& random);

  static constexpr const char* shorthand = nullptr;
  void describe(Fields& f);
  std::string settle() { return {}; }

 private:
  void emit(class Random& random);
  std::vector<Particle> particles_;
  bool emitting_ = false;
  bool burst_pending_ = false;
  float elapsed_ = 0, emit_debt_ = 0;
};

// Copies the settings of one component onto another of its kind, then settles it.
template <class C>
void copy_settings(const C& from, C& to) {
  Fields a, b;
  const_cast<C&>(from).describe(a);  // describing only takes the members' addresses
  to.describe(b);
  copy_fields(a, b, CopyContext{});
  to.settle();
}

}  // namespace lodge
