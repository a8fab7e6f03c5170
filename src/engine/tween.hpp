#pragma once

// Tweens: time-based changes of a node's position, scale, rotation or alpha, plus shakes and
// sequences of them. The world runs them once per frame, in its tween phase.
//
//   Tweens& tw = world.tweens();
//   tw.local_move(node, {1, 2, 0}, 0.5f).delay(0.2f).ease(Ease::linear);
//   Sequence pulse = tw.sequence();
//   pulse.append(tw.scale(node, {1.15f, 1.15f, 1}, 0.5f))
//       .append(tw.scale(node, {1, 1, 1}, 0.5f))
//       .loops(-1, LoopType::yoyo)
//       .keep();
//   ...
//   pulse.kill();
//
// Rules that hold for every tween:
// - It takes its start values when it starts, after its delay, in its first update. Its
//   first update is in the frame after the one that made it (a tween made between frames is
//   first updated by the next step).
// - A tween of zero seconds jumps to its end in that first update, then completes.
// - A tween whose node has been destroyed ends quietly: no callback. A sequence ends quietly
//   when the node of any tween in it has been destroyed, or the node it is linked to.
// - Tweens keep running on inactive nodes.
// - Callbacks may make, kill or restart any tween, the running one too.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math.hpp"

namespace lodge {

class World;
class Node;
class Tweens;
namespace detail {
struct TweenCore;
}

// How progress (0..1 of the time) maps to progress of the value. `out_back` overshoots the
// end a little and settles; `in_back` starts with a small step backwards.
enum class Ease {
  linear,
  in_quad,
  out_quad,  // the default of tweens: fast start, gentle arrival
  in_out_quad,
  in_cubic,
  out_cubic,
  in_out_cubic,
  in_sine,
  out_sine,
  in_out_sine,
  in_back,
  out_back,
  out_bounce,
};

// Eased progress; exactly 0 at t <= 0 and exactly 1 at t >= 1.
float ease_value(Ease ease, float t);

// What a loop does at its end: start over from the beginning, or play back to it (yo-yo).
enum class LoopType { restart, yoyo };

// A copyable handle on a tween. It does not keep the tween alive: once the tween is killed or
// discarded after completing, the handle stays safe to use and its calls do nothing. An empty
// handle (default-constructed) behaves the same.
//
// Inside a sequence a tween is driven by the sequence: set it up before appending it (its
// delay and loops are fixed from then on). Killing it there silences it (it stops changing
// its node) and the sequence keeps its timing; restart, rewind, pause and play do nothing
// there: control the sequence.
class Tween {
 public:
  Tween() = default;

  // Seconds to wait before starting; 0 by default. Counts again on restart.
  Tween& delay(float seconds);
  Tween& ease(Ease ease);
  // Plays `count` times in all (1 by default); -1 repeats without end.
  Tween& loops(int count, LoopType type = LoopType::restart);
  // Runs when the tween completes, and when it is killed with complete = true.
  Tween& on_complete(std::function<void()> fn);
  // Runs after each update that changed the tween's values.
  Tween& on_update(std::function<void()> fn);
  // Not discarded when it completes: it stays, at its end, until killed, and can be restarted
  // or rewound. Its node's destruction still ends it.
  Tween& keep(bool on = true);
  // Starts from this value instead of the node's current one (a position, scale, rotation, or
  // the shake's origin; `from(float)` for one axis or alpha). Applied when the tween starts.
  Tween& from(Vec3 value);
  Tween& from(float value);

  // Stops the tween where it is, without callbacks; with complete = true it first jumps to its
  // end (an endless loop to the end of a forward pass) and runs on_complete.
  void kill(bool complete = false);
  // Back to the beginning (start values, delay again) and playing.
  void restart();
  // Back to the beginning and paused.
  void rewind();
  void pause();
  void play();

  // Not killed, and not discarded after completing.
  bool is_active() const;
  // Active, not paused and not complete; true during the delay.
  bool is_playing() const;
  // Active and at its end (only a kept tween stays so).
  bool is_complete() const;
  // One pass, in seconds; a sequence's is the length of its timeline.
  float duration() const;

 protected:
  friend class Tweens;
  friend class Sequence;
  explicit Tween(std::weak_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::TweenCore> lock() const { return core_.lock(); }
  std::weak_ptr<detail::TweenCore> core_;
};

// A timeline of tweens, pauses and callbacks, itself a tween: it has a delay, loops (yo-yo
// plays the whole timeline backwards), kill, keep and the rest. Build it before its first
// update; after that appends are refused with a log line. Its ease is linear unless set (it
// then warps the whole timeline). Callbacks on the timeline run when it passes them going
// forwards, once per forward pass.
class Sequence : public Tween {
 public:
  Sequence() = default;

  // At the end of the timeline (after what is there, including pauses).
  Sequence& append(const Tween& tween);
  // At the same time as the last appended or joined tween.
  Sequence& join(const Tween& tween);
  // At `seconds` from the timeline's start.
  Sequence& insert(float seconds, const Tween& tween);
  // A pause at the end.
  Sequence& append_interval(float seconds);
  // A callback at the end.
  Sequence& append_callback(std::function<void()> fn);
  // Ties the sequence to a node: it ends quietly when the node is destroyed, and
  // kill_target(node) kills it.
  Sequence& link(Node& node);

  // The Tween settings, returning the sequence so a chain can go on appending.
  Sequence& delay(float seconds) {
    Tween::delay(seconds);
    return *this;
  }
  Sequence& ease(Ease ease) {
    Tween::ease(ease);
    return *this;
  }
  Sequence& loops(int count, LoopType type = LoopType::restart) {
    Tween::loops(count, type);
    return *this;
  }
  Sequence& on_complete(std::function<void()> fn) {
    Tween::on_complete(std::move(fn));
    return *this;
  }
  Sequence& on_update(std::function<void()> fn) {
    Tween::on_update(std::move(fn));
    return *this;
  }
  Sequence& keep(bool on = true) {
    Tween::keep(on);
    return *this;
  }

 private:
  friend class Tweens;
  using Tween::Tween;
  enum class Place { at_end, with_last, at_time };
  Sequence& place(Place where, float seconds, const Tween& tween);
};

// Runs the world's tweens; see the methods for what can be animated. Made and owned by the
// World (`world.tweens()`).
class Tweens {
 public:
  explicit Tweens(World& world);
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // Called by the world once per frame.
  void update(float dt);

  // World position.
  Tween move(Node& node, Vec3 to, float seconds);
  // Local position, all three axes.
  Tween local_move(Node& node, Vec3 to, float seconds);
  // One axis of the local position; the others keep whatever they are set to meanwhile.
  Tween local_move_x(Node& node, float to, float seconds);
  Tween local_move_y(Node& node, float to, float seconds);
  Tween local_move_z(Node& node, float to, float seconds);
  // Local scale.
  Tween scale(Node& node, Vec3 to, float seconds);
  // Local rotation in degrees, each axis by the shorter arc (350 to 10 turns +20 through 0).
  Tween rotate(Node& node, Vec3 to_degrees, float seconds);
  // The alpha of the node's sprite colour, and of its text field's when it has one.
  Tween fade(Node& node, float to_alpha, float seconds);
  // Shakes the local position around where it is when the shake starts, and ends exactly
  // there. `strength` is the reach on each axis; `vibrato` the number of moves per second
  // (at least two in all); `randomness` (0 to 180 degrees) how far each move's direction may
  // stray from the opposite of the last; with `fade_out` the moves shrink to nothing. No
  // snapping. Directions come from the world's Random, so a seeded run replays. The ease
  // shapes each move; linear is a common choice here.
  Tween shake_position(Node& node, float seconds, Vec3 strength, int vibrato = 10,
                       float randomness = 90, bool fade_out = true);
  // An empty sequence to append to.
  Sequence sequence();

  // Kills every tween animating the node (silencing it inside sequences) and every sequence
  // linked to it; returns how many were hit.
  int kill_target(Node& node, bool complete = false);
  void kill_all(bool complete = false);
  // Tweens alive at the top level (not inside sequences), kept and paused ones included.
  std::size_t count() const;

 private:
  using Core = detail::TweenCore;

  Tween add(std::shared_ptr<Core> core);

  World* world_;
  std::vector<std::shared_ptr<Core>> tweens_;  // top level, in order of making
};

}  // namespace lodge
