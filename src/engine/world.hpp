#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/assets.hpp"
#include "engine/camera.hpp"
#include "engine/node.hpp"
#include "engine/proof_record.hpp"
#include "engine/random.hpp"
#include "engine/registry.hpp"
#include "engine/tween.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"

namespace lodge {

// Owns one running scene: the node tree, the clock, delayed calls, tweens, input routing,
// the camera, chance, and the class-wide state of every behaviour class.
class World {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60.0f;

  World(Log& log, const BehaviourRegistry& registry, std::uint32_t seed = 5489u);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Log& log() const { return *log_; }
  // Where references to this world's nodes look them up.
  const std::shared_ptr<NodeTable>& node_table() const { return nodes_; }
  // The backends this world runs on; the log is always there, the rest may be null.
  Services& services() { return services_; }
  void set_services(const Services& s) {
    services_ = s;
    services_.log = log_;
  }
  const BehaviourRegistry& registry() const { return registry_; }
  Assets& assets() { return assets_; }
  const Assets& assets() const { return assets_; }
  Camera& camera() { return camera_; }
  const Camera& camera() const { return camera_; }
  Random& random() { return random_; }
  Tweens& tweens() { return *tweens_; }

  // --- the tree ---
  Node& root() { return *root_; }
  // A node outside the tree (inactive until attached), for building a scene before it runs.
  std::shared_ptr<Node> make_detached(std::string name);
  // Puts a built tree in place of the root; the old tree is dropped at once.
  void replace_root(std::shared_ptr<Node> root);
  Node& create_node(std::string name, Node* parent = nullptr);  // under the root by default
  // Copies a subtree with every component and behaviour setting; references that point
  // inside the copied subtree point to the copies.
  Node& instantiate(const Node& original, Node* parent = nullptr);
  // Takes effect at the end of the frame; until then the node is still in its parent.
  void destroy(Node& node);
  // Absolute slash path from the root ("Canvas/Title"); the root's own name is not part of it.
  Node* find(std::string_view path, bool include_inactive = false) const;
  // First active and enabled behaviour of type T anywhere in the world.
  template <class T>
  T* find_behaviour() const {
    for (Behaviour* b : live_)
      if (b)
        if (auto* t = behaviour_cast<T>(*b)) return t;
    return nullptr;
  }

  // Class-wide state: one S per world, made on first use with its defaults.
  template <class S>
  S& shared() {
    // Keyed by an address that is one per type, so finding it hashes a pointer rather than
    // the type's name.
    auto& slot = shared_[&shared_key<S>];
    if (!slot) slot = std::shared_ptr<void>(new S(), [](void* p) { delete static_cast<S*>(p); });
    return *static_cast<S*>(slot.get());
  }

  // --- time ---
  // One frame: starts, per-frame steps, pointer handlers, overlaps, due delayed calls,
  // tweens and animations, then destruction.
  void step(float dt = kFrameSeconds);
  double time() const { return time_; }
  float delta_time() const { return delta_; }
  std::uint64_t frame() const { return frame_; }

  // --- input (between frames; handled in the next frame's pointer phase) ---
  void pointer_move(Vec2 screen);
  // A finger's press passes `touch_margin` screen pixels: a control that close to the finger
  // takes the press too (see `collider_at`). A mouse's press is exact.
  void pointer_down(Vec2 screen, float touch_margin = 0);
  // The margin the backends give a finger, in the output's points (CSS pixels on the web, window
  // points on the desktop): a finger is about 44 wide, and some controls are drawn a point or
  // two past their colliders, so this reaches 18 points or more beyond what the player sees.
  static constexpr float kFingerPoints = 20;
  void pointer_up(Vec2 screen);
  void press_back() { back_queued_ = true; }
  // A letter key went down (between frames); `key_went_down` tells in the next frame.
  void press_key(char key) { keys_queued_ += key; }
  bool key_went_down(char key) const { return keys_down_.find(key) != std::string::npos; }
  bool back_pressed() const { return back_down_; }  // went down in this frame
  bool pointer_held() const { return held_; }
  // The primary button (or the first touch) goes down in this frame: true from the frame's
  // first step on, so per-frame steps see the press whose handlers run later in the frame.
  bool pointer_went_down() const { return down_now_; }
  // Where that press is, in screen pixels.
  Vec2 pointer_down_screen() const { return down_screen_; }
  // That press's touch margin, in world units (0 for a mouse).
  float pointer_down_margin() const { return down_margin_; }
  // Whether the pointer is on the collider's box, or as near it as the last press's touch
  // margin: a finger that took a control from beside it can release it there too.
  bool pointer_over(const BoxCollider& c) const;
  Vec2 pointer_screen() const { return pointer_; }
  Vec3 pointer_world() const { return camera_.screen_to_world(pointer_); }
  Node* pressed_node() const { return pressed_.get(); }
  Node* hovered_node() const { return hovered_.get(); }

  // The topmost enabled collider at a world point: highest sorting order, then nearest
  // (lowest) z, then later in the tree. With a `margin` (world units, a finger's press), a
  // collider whose box lies within it takes the point where no collider is under it, or where
  // the one under it is a backdrop it stands on (in front of it and inside its box); among
  // several within the margin, the nearest.
  BoxCollider* collider_at(Vec2 world, float margin = 0) const;
  std::size_t live_collider_count() const { return colliders_.size(); }
  std::size_t live_behaviour_count() const { return live_count_; }

  // The pointer picture the player sees, with its hot spot in pixels from the picture's
  // top-left corner; a null picture means the system's own pointer.
  void set_cursor(const Picture* picture, Vec2 hotspot = {}) {
    cursor_picture_ = picture;
    cursor_hotspot_ = hotspot;
  }
  void set_cursor(const Cursor* c) {
    set_cursor(c ? c->picture : nullptr, c ? c->hotspot : Vec2{});
  }
  const Picture* cursor_picture() const { return cursor_picture_; }
  Vec2 cursor_hotspot() const { return cursor_hotspot_; }

  // --- the run ---
  // The game asks to start over as a new run: whoever turns the world (the session) ends it
  // after this frame and starts the scene afresh, as a player quitting and coming back would.
  void request_new_run() { new_run_requested_ = true; }
  bool new_run_requested() const { return new_run_requested_; }
  // The end of the run, before the world goes: every behaviour that woke lets go of what it
  // holds outside (downloads, subscriptions, sounds), as when its node is destroyed. Called by
  // the session while the services are still there; the world is not stepped afterwards.
  void end_run();

  // Scene-wide settings the loader fills.
  std::string scene_dir;
  // The proofs of the scene's puzzles: the record trusted for this scene, and those made.
  ProofRecord& proofs() { return proofs_; }

 private:
  friend class Node;
  friend class Behaviour;
  friend class BoxCollider;

  template <class S>
  static constexpr char shared_key = 0;

  struct DelayedCall {
    double due;
    std::uint64_t seq;
    std::uint64_t frame;
    std::weak_ptr<Node> node;
    std::function<void()> fn;
  };
  struct PointerEvent {
    enum Kind { move, down, up } kind;
    Vec2 pos;
    float margin = 0;  // world units
  };

  // Called by nodes and behaviours as their state changes.
  bool is_root(const Node& n) const { return root_.get() == &n; }
  void apply_activity(const std::vector<std::shared_ptr<Node>>& changed);
  void wake(Behaviour& b);  // the node is active: awake once, then enable
  void set_live(Behaviour& b, bool live);
  void collider_added(BoxCollider& c);
  void collider_changed(BoxCollider& c);
  void collider_gone(BoxCollider& c);
  void animated_added(Node& n);
  // Puts an animated node in the frame's list or takes it out, as it turns active or not.
  void set_animating(Node& n, bool on);
  // The node is gone: references to it resolve to nothing.
  void leave_table(Node& n);
  void forget_behaviour(Behaviour& b);
  const BehaviourType& type_for(TypeTag type, const char* name,
                                std::unique_ptr<Behaviour> (*create)(),
                                void* (*as)(Behaviour&, TypeTag));
  std::shared_ptr<Node> clone(const Node& original,
                              std::vector<std::pair<const Node*, Node*>>& map);
  void schedule(Behaviour& b, float delay, std::function<void()> fn);
  std::uint64_t next_collider_id() { return ++collider_ids_; }

  void run_starts();
  void run_updates();
  void note_press();
  void route_pointer();
  void update_overlaps();
  void run_delayed_calls();
  void advance_animations(float dt);
  void flush_destroyed();
  void flush_one(Node& node);
  void send_pointer(Node* node, void (Behaviour::*hook)());
  BoxCollider* pick(Vec2 world) const;
  BoxCollider* pick_near(Vec2 world, float margin) const;

  Log* log_;
  // Before the tree, which uses it until it goes.
  std::shared_ptr<NodeTable> nodes_ = std::make_shared<NodeTable>();
  Services services_;
  BehaviourRegistry registry_;
  Assets assets_;
  Camera camera_;
  Random random_;
  std::unique_ptr<Tweens> tweens_;
  std::shared_ptr<Node> root_;
  std::map<const void*, std::shared_ptr<void>> shared_;

  double time_ = 0;
  float delta_ = 0;
  std::uint64_t frame_ = 0;

  std::vector<Behaviour*> live_;  // per-frame list; holes are null until compacted
  std::size_t live_count_ = 0;
  std::vector<Behaviour*> start_queue_;

  std::vector<BoxCollider*> colliders_;          // active and enabled
  mutable std::vector<BoxCollider*> pick_ties_;  // kept to spare each pick an allocation
  std::map<std::uint64_t, BoxCollider*> all_colliders_;
  std::uint64_t collider_ids_ = 0;
  struct Overlap {
    std::uint64_t a, b;
    friend bool operator<(const Overlap& x, const Overlap& y) {
      return x.a != y.a ? x.a < y.a : x.b < y.b;
    }
    friend bool operator==(const Overlap&, const Overlap&) = default;
  };
  std::vector<Overlap> overlaps_;
  std::vector<Overlap> overlap_now_, overlap_ended_, overlap_started_;  // reused each frame
                                                                        // sorted
  struct TriggerBox {
    BoxCollider* c;
    Rect r;
  };
  std::vector<TriggerBox> overlap_triggers_;  // kept to spare each frame an allocation
  void deliver_overlap(const Overlap& pair, bool start);
  void end_overlaps(const BoxCollider& gone);

  std::vector<DelayedCall> delayed_;  // a heap by (due, seq)
  std::uint64_t delayed_seq_ = 0;

  std::vector<PointerEvent> pointer_events_;
  Vec2 pointer_;
  bool held_ = false;
  NodeRef pressed_;
  std::uint64_t press_frame_ = 0;
  NodeRef hovered_;
  bool down_now_ = false;
  Vec2 down_screen_;
  float down_margin_ = 0;
  std::string keys_queued_, keys_down_;
  bool back_queued_ = false;
  bool back_down_ = false;
  const Picture* cursor_picture_ = nullptr;
  Vec2 cursor_hotspot_;
  bool new_run_requested_ = false;
  bool ended_ = false;

  ProofRecord proofs_;
  std::vector<std::weak_ptr<Node>> destroy_queue_;
  // The active nodes with clips or particles, in the order they got them: the frame advances
  // these and never looks at the animated nodes in waiting.
  struct Animating {
    std::uint64_t order;
    Node* node;
  };
  std::vector<Animating> animating_;
  std::uint64_t animated_count_ = 0;
};

}  // namespace lodge
