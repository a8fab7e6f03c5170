#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/components.hpp"
#include "engine/math.hpp"
#include "engine/registry.hpp"

namespace lodge {

class World;

// A named object of the scene tree. Nodes are made and owned by a World.
class Node : public std::enable_shared_from_this<Node> {
 public:
  Node(World& world, std::string name);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  // Slash path from the root, for messages ("Canvas/inventory/Boxes").
  std::string path() const;

  // --- activity ---
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool on);
  bool marked_for_destroy() const { return destroy_marked_; }
  // The node's place in its world's table, for references to it.
  std::uint32_t table_slot() const { return slot_; }

  // --- tree ---
  Node* parent() const { return parent_; }
  Node& root();
  std::size_t child_count() const { return children_.size(); }
  Node* child(std::size_t index) const;
  Node* child(std::string_view name) const;  // first child of that name, active or not
  // Slash path below this node ("inventory/left_arw"), through inactive nodes too.
  Node* find(std::string_view path) const;
  std::size_t sibling_index() const;
  void set_sibling_index(std::size_t index);
  // Moves the node under `new_parent` (at the end), keeping its world position if asked.
  void set_parent(Node& new_parent, bool keep_world_position = true);
  bool is_descendant_of(const Node& other) const;

  // --- transform ---
  Vec3 local_position() const { return local_position_; }
  void set_local_position(Vec3 p);
  Vec3 position() const;  // world
  void set_position(Vec3 world);
  // Euler angles in degrees, each read back in [0, 360).
  Vec3 local_rotation() const { return local_rotation_; }
  void set_local_rotation(Vec3 degrees);
  Vec3 rotation() const;  // world, each axis summed up the tree, in [0, 360)
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s);
  Vec3 lossy_scale() const;
  const Affine& world_matrix() const;
  // Changes whenever the world transform may have changed since it was last read (the node
  // or an ancestor moved, turned, scaled or changed parent): equal counts between two reads
  // mean the same world transform.
  std::uint32_t moves() const { return moves_; }
  Vec3 world_to_local(Vec3 world) const;

  // --- components ---
  Sprite* sprite() const { return sprite_.get(); }
  Sprite& add_sprite();
  SpriteMask* mask() const { return mask_.get(); }
  SpriteMask& add_mask();
  BoxCollider* collider() const { return collider_.get(); }
  // A collider on a node with a picture takes the picture's size and centre.
  BoxCollider& add_collider();
  TextField* text() const { return text_.get(); }
  TextField& add_text();
  ClipAnimation* animation() const { return animation_.get(); }
  ClipAnimation& add_animation();
  ParticleEffect* particles() const { return particles_.get(); }
  ParticleEffect& add_particles();

  // --- behaviours ---
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
  template <class T>
  T* get() const {
    for (auto& b : behaviours_)
      if (auto* t = behaviour_cast<T>(*b)) return t;
    return nullptr;
  }
  // First T on this node or below, in tree order.
  template <class T>
  T* get_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (T* t = get<T>()) return t;
    for (auto& c : children_)
      if (T* t = c->get_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  // Attaches a behaviour at run time. It wakes and activates now if the node is active,
  // and starts before its first per-frame step, later than the behaviour that attached it.
  template <class T>
  T& add() {
    return static_cast<T&>(add_behaviour(world_type<T>()));
  }
  Behaviour& add_behaviour(const struct BehaviourType& type);
  // The first behaviour of the named type (scene bindings and hand-offs name types).
  Behaviour* behaviour_named(std::string_view type_name) const;
  // The first behaviour that lists the operation, for calls by name.
  Behaviour* offering(std::string_view operation) const;

  // Visits this node and every descendant, parents first.
  template <class F>
  void visit(F&& f) {
    f(*this);
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->visit(f);
  }

 private:
  friend class World;
  template <class T>
  const BehaviourType& world_type();
  const BehaviourType& world_type(TypeTag type, const char* name,
                                  std::unique_ptr<Behaviour> (*create)(),
                                  void* (*as)(Behaviour&, TypeTag));
  void mark_dirty();
  bool parent_active() const;
  void refresh_activity(std::vector<std::shared_ptr<Node>>& changed);

  World* world_;
  std::uint32_t slot_;
  bool in_table_ = true;
  std::uint64_t animated_order_ = 0;  // when it got a clip or particles; 0 for neither
  bool animating_ = false;            // in the world's list of active animated nodes
  std::string name_;
  std::string tag_;
  Node* parent_ = nullptr;
  std::vector<std::shared_ptr<Node>> children_;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool destroy_marked_ = false;

  Vec3 local_position_;
  Vec3 local_rotation_;
  Vec3 local_scale_{1, 1, 1};
  mutable Affine world_matrix_;
  mutable bool world_dirty_ = true;
  std::uint32_t moves_ = 0;

  std::unique_ptr<Sprite> sprite_;
  std::unique_ptr<SpriteMask> mask_;
  std::unique_ptr<BoxCollider> collider_;
  std::unique_ptr<TextField> text_;
  std::unique_ptr<ClipAnimation> animation_;
  std::unique_ptr<ParticleEffect> particles_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

template <class T>
const BehaviourType& Node::world_type() {
  return world_type(
      type_tag<T>(), T::type_name,
      []() -> std::unique_ptr<Behaviour> { return std::make_unique<T>(); }, &behaviour_as<T>);
}

template <class T>
T* BehaviourRef<T>::find_on(const Node& node) {
  return node.get<T>();
}
template <class T>
T* BehaviourRef<T>::get() const {
  Node* n = NodeRef::get();
  if (!n) return nullptr;
  if (found_on_ != identity() || !found_) {
    found_ = n->get<T>();
    found_on_ = identity();
  }
  return found_;
}

// Wraps `fn(b, args...)` for a callback that may come after `b`'s node is gone (a download or a
// dialog outliving the scene): it then does nothing.
template <class B, class Fn>
auto while_alive(B& b, Fn fn) {
  return [node = NodeRef(&b.node()), fn](auto&&... args) {
    Node* n = node.get();
    if (B* live = n ? n->get<B>() : nullptr) fn(*live, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace lodge
