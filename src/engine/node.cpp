#include "engine/node.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/registry.hpp"
#include "engine/world.hpp"

namespace lodge {

Node::Node(World& world, std::string name)
    : world_(&world), slot_(world.nodes_->add(this)), name_(std::move(name)) {}

Node::~Node() {
  // A tree that never ran (a scene that failed to load) still registered its colliders.
  if (collider_) world_->collider_gone(*collider_);
  if (animating_) world_->set_animating(*this, false);
  world_->leave_table(*this);
}

std::string Node::path() const {
  if (!parent_) return name_;
  std::vector<const Node*> chain;
  for (const Node* n = this; n->parent_; n = n->parent_) chain.push_back(n);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += (*it)->name_;
  }
  return out;
}

// --- activity ----------------------------------------------------------------------------

void Node::set_active(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  std::vector<std::shared_ptr<Node>> changed;
  refresh_activity(changed);
  world_->apply_activity(changed);
}

bool Node::parent_active() const {
  return parent_ ? parent_->active_in_hierarchy_ : world_->is_root(*this);
}

// Collects, parents first, the nodes of this subtree whose active-in-hierarchy flag will
// change. A node that keeps its state keeps its children's too, so the walk stops there.
// Hooks run only after the walk, so a hook that changes the tree cannot disturb it.
void Node::refresh_activity(std::vector<std::shared_ptr<Node>>& changed) {
  struct Walk {
    static void go(Node& n, bool parent_on, std::vector<std::shared_ptr<Node>>& out) {
      bool want = n.active_self_ && parent_on;
      if (want == n.active_in_hierarchy_) return;
      out.push_back(n.shared_from_this());
      for (auto& c : n.children_) go(*c, want, out);
    }
  };
  Walk::go(*this, parent_active(), changed);
}

// --- tree --------------------------------------------------------------------------------

Node& Node::root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return *n;
}

Node* Node::child(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

Node* Node::child(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

Node* Node::find(std::string_view path) const {
  const Node* n = this;
  while (n && !path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    n = part == ".." ? n->parent_ : n->child(part);
  }
  return const_cast<Node*>(n);
}

std::size_t Node::sibling_index() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i].get() == this) return i;
  return 0;
}

void Node::set_sibling_index(std::size_t index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  std::size_t from = sibling_index();
  index = std::min(index, s.size() - 1);
  auto self = s[from];
  s.erase(s.begin() + static_cast<std::ptrdiff_t>(from));
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

bool Node::is_descendant_of(const Node& other) const {
  for (const Node* n = parent_; n; n = n->parent_)
    if (n == &other) return true;
  return false;
}

void Node::set_parent(Node& new_parent, bool keep_world_position) {
  if (&new_parent == parent_ || &new_parent == this || new_parent.is_descendant_of(*this)) return;
  Vec3 world = position();
  auto self = shared_from_this();
  if (parent_) {
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), self));
  }
  parent_ = &new_parent;
  new_parent.children_.push_back(self);
  mark_dirty();
  if (keep_world_position) set_position(world);
  std::vector<std::shared_ptr<Node>> changed;
  refresh_activity(changed);
  world_->apply_activity(changed);
}

// --- transform ---------------------------------------------------------------------------

// A clean node has clean ancestors, so a node already dirty has a dirty subtree. A
// collider's box is only ever made from a clean matrix, so it is stale whenever its node
// turns dirty.
void Node::mark_dirty() {
  if (world_dirty_) return;
  world_dirty_ = true;
  ++moves_;
  if (collider_) collider_->rect_stale_ = true;
  for (auto& c : children_) c->mark_dirty();
}

// Writing the value a node already has changes nothing, so the cached world matrices and
// collider boxes below it stay valid (the game rewrites some transforms every frame).
void Node::set_local_position(Vec3 p) {
  if (p == local_position_) return;
  local_position_ = p;
  mark_dirty();
}

void Node::set_local_rotation(Vec3 d) {
  Vec3 r{normalize_degrees(d.x), normalize_degrees(d.y), normalize_degrees(d.z)};
  if (r == local_rotation_) return;
  local_rotation_ = r;
  mark_dirty();
}

void Node::set_local_scale(Vec3 s) {
  if (s == local_scale_) return;
  local_scale_ = s;
  mark_dirty();
}

namespace {

// Quarter turns give exact values, so a card turned edge-on has no width at all and a
// turned child lands on whole coordinates. Stored angles are already in [0, 360).
float cos_degrees(float deg) {
  if (deg == 0) return 1;
  if (deg == 90 || deg == 270) return 0;
  if (deg == 180) return -1;
  return std::cos(deg * (std::numbers::pi_v<float> / 180.0f));
}

float sin_degrees(float deg) {
  if (deg == 0 || deg == 180) return 0;
  if (deg == 90) return 1;
  if (deg == 270) return -1;
  return std::sin(deg * (std::numbers::pi_v<float> / 180.0f));
}

}  // namespace

// Local map: translate, then the squash of turns about y and x (an orthographic view of a
// flat picture), then the turn about z, then scale.
const Affine& Node::world_matrix() const {
  if (!world_dirty_) return world_matrix_;
  float cz = cos_degrees(local_rotation_.z), sz = sin_degrees(local_rotation_.z);
  float qx = cos_degrees(local_rotation_.y), qy = cos_degrees(local_rotation_.x);
  float sx = local_scale_.x, sy = local_scale_.y;
  Affine local{qx * cz * sx,      qy * sz * sx,      -qx * sz * sy,    qy * cz * sy,
               local_position_.x, local_position_.y, local_position_.z};
  world_matrix_ = parent_ ? parent_->world_matrix() * local : local;
  world_dirty_ = false;
  return world_matrix_;
}

Vec3 Node::position() const {
  const Affine& m = world_matrix();
  return {m.tx, m.ty, m.tz};
}

Vec3 Node::world_to_local(Vec3 world) const {
  return world_matrix().inverse().apply(world);
}

void Node::set_position(Vec3 world) {
  set_local_position(parent_ ? parent_->world_to_local(world) : world);
}

Vec3 Node::rotation() const {
  Vec3 r = local_rotation_;
  for (const Node* n = parent_; n; n = n->parent_) r = r + n->local_rotation_;
  return {normalize_degrees(r.x), normalize_degrees(r.y), normalize_degrees(r.z)};
}

Vec3 Node::lossy_scale() const {
  Vec3 s = local_scale_;
  for (const Node* n = parent_; n; n = n->parent_)
    s = {s.x * n->local_scale_.x, s.y * n->local_scale_.y, s.z * n->local_scale_.z};
  return s;
}

// --- components --------------------------------------------------------------------------

Sprite& Node::add_sprite() {
  if (!sprite_) sprite_ = std::make_unique<Sprite>(*this);
  return *sprite_;
}

SpriteMask& Node::add_mask() {
  if (!mask_) mask_ = std::make_unique<SpriteMask>(*this);
  return *mask_;
}

BoxCollider& Node::add_collider() {
  if (collider_) return *collider_;
  collider_ = std::make_unique<BoxCollider>(*this, world_->next_collider_id());
  if (sprite_ && sprite_->picture) {
    collider_->size = sprite_->picture->world_size();
    collider_->offset = sprite_->picture->center_offset();
  }
  world_->collider_added(*collider_);
  return *collider_;
}

TextField& Node::add_text() {
  if (!text_) text_ = std::make_unique<TextField>(*this);
  return *text_;
}

ClipAnimation& Node::add_animation() {
  if (!animation_) {
    animation_ = std::make_unique<ClipAnimation>(*this);
    world_->animated_added(*this);
  }
  return *animation_;
}

ParticleEffect& Node::add_particles() {
  if (!particles_) {
    particles_ = std::make_unique<ParticleEffect>(*this);
    world_->animated_added(*this);
  }
  return *particles_;
}

// --- behaviours --------------------------------------------------------------------------

Behaviour& Node::add_behaviour(const BehaviourType& type) {
  auto owned = type.create();
  Behaviour& b = *owned;
  b.node_ = this;
  b.type_ = &type;
  behaviours_.push_back(std::move(owned));
  if (active_in_hierarchy_) world_->wake(b);
  return b;
}

Behaviour* Node::behaviour_named(std::string_view type_name) const {
  for (auto& b : behaviours_)
    if (b->type().name == type_name) return b.get();
  return nullptr;
}

Behaviour* Node::offering(std::string_view operation) const {
  for (auto& b : behaviours_)
    if (b->type().operations.count(operation)) return b.get();
  return nullptr;
}

const BehaviourType& Node::world_type(TypeTag type, const char* name,
                                      std::unique_ptr<Behaviour> (*create)(),
                                      void* (*as)(Behaviour&, TypeTag)) {
  return world_->type_for(type, name, create, as);
}

}  // namespace lodge
