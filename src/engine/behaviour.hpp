#pragma once

#include <string>
#include <string_view>

#include "engine/fields.hpp"

namespace lodge {

class Node;
class World;
class BoxCollider;
struct BehaviourType;

// A script attached to a node. Subclasses override the hooks they need and list their scene
// settings and callable operations in `describe`. Each concrete class names itself with
//   static constexpr const char* type_name = "...";
class Behaviour {
 public:
  virtual ~Behaviour() = default;
  Behaviour() = default;
  Behaviour(const Behaviour&) = delete;
  Behaviour& operator=(const Behaviour&) = delete;

  virtual void describe(Fields&) {}
  // Looks over the settings once a scene has loaded and its references are resolved; returns
  // what is wrong, or nothing. Scene checks list it as a problem of the scene.
  virtual std::string check() const { return {}; }
  // Figures for the scene's author that `lodge check` prints and no load pays for, such as a
  // puzzle's fewest moves; nothing when there are none.
  virtual std::string author_figures() const { return {}; }

  // Once, when the node is first active (creation).
  virtual void awake() {}
  // Each time the behaviour becomes active and enabled / stops being so.
  virtual void on_enable() {}
  virtual void on_disable() {}
  // Once, before the first per-frame step.
  virtual void start() {}
  virtual void update() {}
  // Pointer events on the node's collider.
  virtual void on_pointer_down() {}
  virtual void on_pointer_drag() {}
  virtual void on_pointer_up() {}
  virtual void on_pointer_enter() {}
  virtual void on_pointer_exit() {}
  // Overlap of the node's collider with another, at least one of them a trigger.
  virtual void on_overlap_start(BoxCollider&) {}
  virtual void on_overlap_end(BoxCollider&) {}
  // When the node is destroyed, after deactivation.
  virtual void on_destroy() {}

  Node& node() const { return *node_; }
  World& world() const;
  const BehaviourType& type() const { return *type_; }
  // False only for an instance not (yet) on a node.
  bool has_type() const { return type_ != nullptr; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  bool active_and_enabled() const;
  bool started() const { return started_; }

  // Calls one of this behaviour's own operations later: in the next frame at the earliest,
  // even with delay 0, also when the node is inactive by then. Destroying the node drops it.
  template <class B>
  void invoke(void (B::*fn)(), float delay_seconds) {
    // As a member of Behaviour, which B is: one wrapper for every class's operations.
    invoke_member(static_cast<Member>(fn), delay_seconds);
  }
  // Runs `fn` later by the same rules, for a step that must carry what it was scheduled for
  // (the visit of a view it belongs to, the node it acts on).
  void invoke_fn(std::function<void()> fn, float delay_seconds) {
    schedule(delay_seconds, std::move(fn));
  }
  // The same by operation name, as listed in `describe`; false when there is no such operation.
  bool invoke(std::string_view operation, float delay_seconds);
  // Calls a listed operation now; false when there is none.
  bool call(std::string_view operation);

 private:
  friend class Node;
  friend class World;
  using Member = void (Behaviour::*)();
  void invoke_member(Member fn, float delay_seconds);
  void schedule(float delay, std::function<void()> fn);

  Node* node_ = nullptr;
  const BehaviourType* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;              // counted as active and enabled by the world
  bool start_pending_ = false;     // waiting in the world's start list
  std::int64_t update_slot_ = -1;  // index in the world's per-frame list
};

}  // namespace lodge
