#include "engine/world.hpp"

#include <algorithm>
#include <cmath>

namespace lodge {

World::World(Log& log, const BehaviourRegistry& registry, std::uint32_t seed)
    : log_(&log), random_(seed), tweens_(std::make_unique<Tweens>(*this)) {
  services_.log = &log;
  registry_.merge(registry);
  replace_root(make_detached("root"));
}

World::~World() {
  // Behaviours may reach the world while they go; drop the tree while it still stands.
  delayed_.clear();
  tweens_.reset();
  root_.reset();
  // Nodes someone else still holds are gone to every reference all the same.
  nodes_->clear();
}

void World::end_run() {
  if (ended_) return;
  ended_ = true;
  delayed_.clear();
  root_->visit([](Node& n) {
    for (auto& b : n.behaviours_)
      if (b->awoken_) b->on_destroy();
  });
}

// --- the tree ----------------------------------------------------------------------------

std::shared_ptr<Node> World::make_detached(std::string name) {
  return std::make_shared<Node>(*this, std::move(name));
}

void World::replace_root(std::shared_ptr<Node> root) {
  if (root_) {
    root_->visit([this](Node& n) {
      for (auto& b : n.behaviours_) forget_behaviour(*b);
      set_animating(n, false);
      if (n.collider_) {
        // Unregistered first, so the check below drops it from the live list too.
        all_colliders_.erase(n.collider_->id());
        collider_changed(*n.collider_);
      }
    });
  }
  overlaps_.clear();
  root_ = std::move(root);
  root_->parent_ = nullptr;
  root_->mark_dirty();
  std::vector<std::shared_ptr<Node>> changed;
  root_->refresh_activity(changed);
  apply_activity(changed);
}

Node& World::create_node(std::string name, Node* parent) {
  if (!parent) parent = root_.get();
  auto n = make_detached(std::move(name));
  n->parent_ = parent;
  parent->children_.push_back(n);
  std::vector<std::shared_ptr<Node>> changed;
  n->refresh_activity(changed);
  apply_activity(changed);
  return *n;
}

std::shared_ptr<Node> World::clone(const Node& o, std::vector<std::pair<const Node*, Node*>>& map) {
  auto n = make_detached(o.name_);
  map.emplace_back(&o, n.get());
  n->tag_ = o.tag_;
  n->active_self_ = o.active_self_;
  n->local_position_ = o.local_position_;
  n->local_rotation_ = o.local_rotation_;
  n->local_scale_ = o.local_scale_;
  if (o.sprite_) copy_settings(*o.sprite_, n->add_sprite());
  if (o.mask_) copy_settings(*o.mask_, n->add_mask());
  if (o.text_) copy_settings(*o.text_, n->add_text());
  if (o.animation_) copy_settings(*o.animation_, n->add_animation());
  if (o.particles_) copy_settings(*o.particles_, n->add_particles());
  if (o.collider_) copy_settings(*o.collider_, n->add_collider());
  for (auto& c : o.children_) {
    auto copy = clone(*c, map);
    copy->parent_ = n.get();
    n->children_.push_back(std::move(copy));
  }
  return n;
}

Node& World::instantiate(const Node& original, Node* parent) {
  if (!parent) parent = root_.get();
  std::vector<std::pair<const Node*, Node*>> map;
  auto copy = clone(original, map);
  CopyContext ctx{[&map](Node* n) -> Node* {
    for (auto& [from, to] : map)
      if (from == n) return to;
    return n;
  }};
  // Behaviours after the whole subtree exists, so references into it can follow the copy.
  for (auto& [from, to] : map) {
    for (auto& b : from->behaviours_) {
      auto nb = b->type_->create();
      nb->node_ = to;
      nb->type_ = b->type_;
      nb->enabled_ = b->enabled_;
      Fields src, dst;
      b->describe(src);
      nb->describe(dst);
      copy_fields(src, dst, ctx);
      to->behaviours_.push_back(std::move(nb));
    }
  }
  copy->parent_ = parent;
  parent->children_.push_back(copy);
  std::vector<std::shared_ptr<Node>> changed;
  copy->refresh_activity(changed);
  apply_activity(changed);
  return *copy;
}

void World::destroy(Node& node) {
  if (node.destroy_marked_ || is_root(node)) return;
  node.destroy_marked_ = true;
  destroy_queue_.push_back(node.weak_from_this());
}

void World::flush_destroyed() {
  // Destroys asked for by the hooks below still belong to this frame.
  while (!destroy_queue_.empty()) {
    std::vector<std::shared_ptr<Node>> going;
    for (auto& w : destroy_queue_)
      if (auto n = w.lock()) going.push_back(std::move(n));
    destroy_queue_.clear();
    // All of them go inactive before any is torn down, so none hears of another's end.
    for (auto& n : going)
      if (n->parent_) n->set_active(false);
    for (auto& n : going) flush_one(*n);
  }
}

void World::flush_one(Node& node) {
  auto n = node.shared_from_this();
  if (!n->parent_) return;
  // Already gone with an ancestor earlier in this pass.
  for (const Node* a = n->parent_; a; a = a->parent_)
    if (a->destroy_marked_ && !a->parent_ && !is_root(*a)) return;
  n->visit([this](Node& d) {
    d.destroy_marked_ = true;
    for (auto& b : d.behaviours_) {
      // A behaviour that never woke has nothing to tear down.
      if (b->awoken_) b->on_destroy();
      forget_behaviour(*b);
    }
    if (d.collider_) {
      end_overlaps(*d.collider_);
      all_colliders_.erase(d.collider_->id());
    }
  });
  // Destroyed: references resolve to nothing now, whoever still holds the node a moment.
  n->visit([this](Node& d) { leave_table(d); });
  if (n->parent_) {
    auto& s = n->parent_->children_;
    auto it = std::find(s.begin(), s.end(), n);
    if (it != s.end()) s.erase(it);
    n->parent_ = nullptr;
  }
}

Node* World::find(std::string_view path, bool include_inactive) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  Node* n = root_->find(path);
  if (n && !include_inactive && !n->active_in_hierarchy_) return nullptr;
  return n;
}

// --- activity and behaviour lists ----------------------------------------------------------

void World::apply_activity(const std::vector<std::shared_ptr<Node>>& changed) {
  for (auto& n : changed) {
    bool want = n->active_self_ && n->parent_active() && !(n->destroy_marked_ && !n->parent_);
    if (want == n->active_in_hierarchy_) continue;
    n->active_in_hierarchy_ = want;
    if (n->collider_) collider_changed(*n->collider_);
    set_animating(*n, want);
    if (want) {
      if (n->animation_ && n->animation_->autoplay)
        n->animation_->play(n->animation_->autoplay->name);
      if (n->particles_ && n->particles_->play_on_start) n->particles_->play();
    }
    // Index loop: a hook may attach more behaviours to this node.
    for (std::size_t i = 0; i < n->behaviours_.size(); ++i) {
      Behaviour& b = *n->behaviours_[i];
      if (want && n->active_in_hierarchy_) {
        wake(b);
      } else if (!want && b.live_) {
        set_live(b, false);
        b.on_disable();
      }
    }
  }
  // A hook may have put a node below one whose turn was still to come; that node took the
  // state its parent had then, so bring it in line now.
  std::vector<std::shared_ptr<Node>> late;
  for (auto& n : changed)
    for (auto& c : n->children_) c->refresh_activity(late);
  if (!late.empty()) apply_activity(late);
}

void World::wake(Behaviour& b) {
  if (!b.awoken_) {
    b.awoken_ = true;
    b.awake();
  }
  if (b.enabled_ && !b.live_ && b.node_->active_in_hierarchy_) {
    set_live(b, true);
    b.on_enable();
  }
}

void World::set_live(Behaviour& b, bool live) {
  if (b.live_ == live) return;
  b.live_ = live;
  if (live) {
    b.update_slot_ = static_cast<std::int64_t>(live_.size());
    live_.push_back(&b);
    ++live_count_;
    if (!b.started_ && !b.start_pending_) {
      b.start_pending_ = true;
      start_queue_.push_back(&b);
    }
  } else {
    live_[static_cast<std::size_t>(b.update_slot_)] = nullptr;
    b.update_slot_ = -1;
    --live_count_;
  }
}

void World::forget_behaviour(Behaviour& b) {
  if (b.live_) set_live(b, false);
  if (b.start_pending_) {
    std::replace(start_queue_.begin(), start_queue_.end(), &b, static_cast<Behaviour*>(nullptr));
    b.start_pending_ = false;
  }
}

const BehaviourType& World::type_for(TypeTag type, const char* name,
                                     std::unique_ptr<Behaviour> (*create)(),
                                     void* (*as)(Behaviour&, TypeTag)) {
  if (const BehaviourType* t = registry_.find(type)) return *t;
  return registry_.add_type(name, type, create, as);
}

// --- colliders -----------------------------------------------------------------------------

void World::collider_added(BoxCollider& c) {
  all_colliders_[c.id()] = &c;
  collider_changed(c);
}

void World::collider_changed(BoxCollider& c) {
  bool want = c.enabled_ && c.node().active_in_hierarchy_ && all_colliders_.count(c.id());
  if (want && c.slot_ < 0) {
    c.slot_ = static_cast<std::int64_t>(colliders_.size());
    colliders_.push_back(&c);
  } else if (!want && c.slot_ >= 0) {
    auto i = static_cast<std::size_t>(c.slot_);
    colliders_[i] = colliders_.back();
    colliders_[i]->slot_ = static_cast<std::int64_t>(i);
    colliders_.pop_back();
    c.slot_ = -1;
  }
}

void World::collider_gone(BoxCollider& c) {
  all_colliders_.erase(c.id());
  collider_changed(c);  // out of the live list too, when it was there
}

void World::animated_added(Node& n) {
  // Once, though a node may have both a clip and particles: each frame advances both.
  if (n.animated_order_) return;
  n.animated_order_ = ++animated_count_;
  if (n.active_in_hierarchy_) set_animating(n, true);
}

void World::set_animating(Node& n, bool on) {
  if (n.animating_ == on || !n.animated_order_) return;
  n.animating_ = on;
  auto at =
      std::lower_bound(animating_.begin(), animating_.end(), n.animated_order_,
                       [](const Animating& a, std::uint64_t order) { return a.order < order; });
  if (on)
    animating_.insert(at, {n.animated_order_, &n});
  else if (at != animating_.end() && at->node == &n)
    animating_.erase(at);
}

void World::leave_table(Node& n) {
  if (!n.in_table_) return;
  n.in_table_ = false;
  nodes_->remove(n.slot_);
}

namespace {

// The one of `tied` that comes last in a parents-first walk of the tree. Each node's place
// is its list of sibling indices from the root; a parent's list is a prefix of its child's,
// so it compares lower. Every parent's children are counted once, however many tie.
BoxCollider* latest_in_tree(const std::vector<BoxCollider*>& tied) {
  std::map<const Node*, std::size_t> index;
  auto sibling_index = [&index](const Node* n) {
    auto it = index.find(n);
    if (it != index.end()) return it->second;
    const Node* p = n->parent();
    for (std::size_t i = 0; i < p->child_count(); ++i) index.emplace(p->child(i), i);
    return index.at(n);
  };
  auto place = [&](const Node* n) {
    std::vector<std::size_t> out;
    for (; n->parent(); n = n->parent()) out.push_back(sibling_index(n));
    std::reverse(out.begin(), out.end());
    return out;
  };
  BoxCollider* best = tied.front();
  std::vector<std::size_t> best_place = place(&best->node());
  for (std::size_t i = 1; i < tied.size(); ++i) {
    auto p = place(&tied[i]->node());
    if (best_place < p) best = tied[i], best_place = std::move(p);
  }
  return best;
}

}  // namespace

BoxCollider* World::pick(Vec2 p) const {
  // Only colliders under the point pay for their order and depth; ties are settled last.
  std::vector<BoxCollider*>& tied = pick_ties_;
  tied.clear();
  int best_order = 0;
  float best_z = 0;
  for (BoxCollider* c : colliders_) {
    if (!c->world_rect().contains(p)) continue;
    int order = c->pick_order();
    float z = c->node().position().z;
    if (tied.empty() || order > best_order || (order == best_order && z < best_z)) {
      tied.clear();
      best_order = order, best_z = z;
    } else if (order != best_order || z != best_z) {
      continue;
    }
    tied.push_back(c);
  }
  if (tied.empty()) return nullptr;
  return tied.size() == 1 ? tied.front() : latest_in_tree(tied);
}

namespace {

float distance_to(const Rect& r, Vec2 p) {
  const float dx = std::max({r.min_x - p.x, 0.0f, p.x - r.max_x});
  const float dy = std::max({r.min_y - p.y, 0.0f, p.y - r.max_y});
  return std::hypot(dx, dy);
}

bool inside(const Rect& inner, const Rect& outer) {
  return inner.min_x >= outer.min_x && inner.max_x <= outer.max_x && inner.min_y >= outer.min_y &&
         inner.max_y <= outer.max_y;
}

}  // namespace

// A fingertip is wider than the controls a scene draws for a mouse. Where the finger misses
// every control, or lands on a backdrop (a zoom view's blocker, a panel) that a control stands
// on, the nearest control within the margin takes the press; a control the finger is on is
// never passed over for a neighbour, so two controls side by side stay apart.
BoxCollider* World::pick_near(Vec2 p, float margin) const {
  BoxCollider* exact = pick(p);
  if (!(margin > 0)) return exact;
  const Rect under = exact ? exact->world_rect() : Rect{};
  // Whether `a` comes out on top of `b` when both lie under one point, as `pick` decides.
  auto in_front = [this](BoxCollider* a, BoxCollider* b) {
    const int oa = a->pick_order(), ob = b->pick_order();
    if (oa != ob) return oa > ob;
    const float za = a->node().position().z, zb = b->node().position().z;
    if (za != zb) return za < zb;
    pick_ties_.assign({a, b});
    return latest_in_tree(pick_ties_) == a;
  };
  std::vector<BoxCollider*> near;
  float best = margin;
  for (BoxCollider* c : colliders_) {
    if (c == exact) continue;
    const Rect r = c->world_rect();
    const float d = distance_to(r, p);
    if (d > best || (exact && !(inside(r, under) && in_front(c, exact)))) continue;
    if (d < best) near.clear(), best = d;
    near.push_back(c);
  }
  BoxCollider* chosen = exact;
  for (BoxCollider* c : near)
    if (chosen == exact || in_front(c, chosen)) chosen = c;
  return chosen;
}

bool World::pointer_over(const BoxCollider& c) const {
  return distance_to(c.world_rect(), pointer_world().xy()) <= down_margin_;
}

BoxCollider* World::collider_at(Vec2 world, float margin) const {
  return pick_near(world, margin);
}

// --- input ----------------------------------------------------------------------------------

void World::pointer_move(Vec2 s) {
  pointer_events_.push_back({PointerEvent::move, s});
}
void World::pointer_down(Vec2 s, float touch_margin) {
  pointer_events_.push_back(
      {PointerEvent::down, s, std::max(touch_margin, 0.0f) * camera_.units_per_pixel()});
}
void World::pointer_up(Vec2 s) {
  pointer_events_.push_back({PointerEvent::up, s});
}

void World::send_pointer(Node* node, void (Behaviour::*hook)()) {
  if (!node) return;
  auto keep = node->shared_from_this();
  for (std::size_t i = 0; i < node->behaviours_.size(); ++i) {
    Behaviour& b = *node->behaviours_[i];
    if (b.live_) (b.*hook)();
  }
}

void World::note_press() {
  down_now_ = false;
  bool held = held_;
  for (const PointerEvent& e : pointer_events_) {
    if (e.kind == PointerEvent::down && !held) {
      down_now_ = true;
      down_screen_ = e.pos;
      down_margin_ = e.margin;
      return;
    }
    if (e.kind == PointerEvent::up) held = false;
  }
}

void World::route_pointer() {
  auto events = std::move(pointer_events_);
  pointer_events_.clear();
  for (const PointerEvent& e : events) {
    pointer_ = e.pos;
    if (e.kind == PointerEvent::down && !held_) {
      held_ = true;
      press_frame_ = frame_;
      BoxCollider* c = pick_near(pointer_world().xy(), e.margin);
      pressed_.set(c ? &c->node() : nullptr);
      send_pointer(pressed_.get(), &Behaviour::on_pointer_down);
    } else if (e.kind == PointerEvent::up && held_) {
      held_ = false;
      Node* n = pressed_.get();
      pressed_.set(nullptr);
      send_pointer(n, &Behaviour::on_pointer_up);
    }
  }
  if (held_ && press_frame_ != frame_) send_pointer(pressed_.get(), &Behaviour::on_pointer_drag);

  BoxCollider* h = pick(pointer_world().xy());
  Node* now = h ? &h->node() : nullptr;
  Node* before = hovered_.get();
  if (now != before) {
    hovered_.set(now);
    send_pointer(before, &Behaviour::on_pointer_exit);
    send_pointer(now, &Behaviour::on_pointer_enter);
  }
}

// --- overlaps -------------------------------------------------------------------------------

void World::update_overlaps() {
  // Triggers are few, colliders many: each collider looks up only the triggers whose left
  // edge can reach it, in a list sorted by left edge.
  std::vector<TriggerBox>& triggers = overlap_triggers_;
  triggers.clear();
  float widest = 0;
  for (BoxCollider* c : colliders_) {
    if (!c->trigger) continue;
    Rect r = c->world_rect();
    triggers.push_back({c, r});
    widest = std::max(widest, r.max_x - r.min_x);
  }
  if (triggers.empty() && overlaps_.empty()) return;
  std::sort(triggers.begin(), triggers.end(),
            [](const TriggerBox& x, const TriggerBox& y) { return x.r.min_x < y.r.min_x; });
  widest += widest * 1e-5f + 1e-5f;  // rounding must never drop a box that touches

  // Kept between frames, so a frame with triggers allocates nothing once they have grown.
  std::vector<Overlap>& now = overlap_now_;
  now.clear();
  if (!triggers.empty()) {
    for (BoxCollider* c : colliders_) {
      Rect r = c->world_rect();
      auto it = std::lower_bound(triggers.begin(), triggers.end(), r.min_x - widest,
                                 [](const TriggerBox& t, float x) { return t.r.min_x < x; });
      for (; it != triggers.end() && it->r.min_x <= r.max_x; ++it) {
        BoxCollider* t = it->c;
        if (t == c || &t->node() == &c->node() || !it->r.overlaps(r)) continue;
        now.push_back({std::min(t->id(), c->id()), std::max(t->id(), c->id())});
      }
    }
  }
  // Two triggers find each other twice.
  std::sort(now.begin(), now.end());
  now.erase(std::unique(now.begin(), now.end()), now.end());

  std::vector<Overlap>& ended = overlap_ended_;
  std::vector<Overlap>& started = overlap_started_;
  ended.clear();
  started.clear();
  std::set_difference(overlaps_.begin(), overlaps_.end(), now.begin(), now.end(),
                      std::back_inserter(ended));
  std::set_difference(now.begin(), now.end(), overlaps_.begin(), overlaps_.end(),
                      std::back_inserter(started));
  overlaps_.swap(now);
  for (auto& p : ended) deliver_overlap(p, false);
  for (auto& p : started) deliver_overlap(p, true);
}

void World::deliver_overlap(const Overlap& p, bool start) {
  auto ia = all_colliders_.find(p.a), ib = all_colliders_.find(p.b);
  BoxCollider* a = ia == all_colliders_.end() ? nullptr : ia->second;
  BoxCollider* b = ib == all_colliders_.end() ? nullptr : ib->second;
  auto send = [start](BoxCollider* self, BoxCollider* other) {
    if (!self || !other) return;
    Node& n = self->node();
    for (std::size_t i = 0; i < n.behaviours_.size(); ++i) {
      Behaviour& beh = *n.behaviours_[i];
      if (!beh.live_) continue;
      if (start)
        beh.on_overlap_start(*other);
      else
        beh.on_overlap_end(*other);
    }
  };
  send(a, b);
  send(b, a);
}

// Called while the destroyed collider still exists, so its partners can be told which one
// left; its own side is inactive by then and hears nothing.
void World::end_overlaps(const BoxCollider& gone) {
  std::vector<Overlap> ended;
  std::erase_if(overlaps_, [&](const Overlap& p) {
    bool mine = p.a == gone.id() || p.b == gone.id();
    if (mine) ended.push_back(p);
    return mine;
  });
  for (auto& p : ended) deliver_overlap(p, false);
}

// --- the frame ------------------------------------------------------------------------------

void World::step(float dt) {
  ++frame_;
  delta_ = dt;
  time_ += dt;
  back_down_ = back_queued_;
  back_queued_ = false;
  keys_down_.swap(keys_queued_);
  keys_queued_.clear();
  note_press();
  run_starts();
  run_updates();
  route_pointer();
  update_overlaps();
  run_delayed_calls();
  tweens_->update(dt);
  advance_animations(dt);
  flush_destroyed();
}

void World::run_starts() {
  // Starts may queue more starts; those run in this same pass, after their makers.
  for (std::size_t i = 0; i < start_queue_.size(); ++i) {
    Behaviour* b = start_queue_[i];
    if (!b) continue;
    b->start_pending_ = false;
    if (b->live_ && !b->started_) {
      b->started_ = true;
      b->start();
    }
  }
  start_queue_.clear();
}

void World::run_updates() {
  std::size_t n = live_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = live_[i];
    if (b && b->started_) b->update();
  }
  // Drop the holes left by behaviours that went inactive, once they are many.
  if (live_.size() > 2 * live_count_ + 16) {
    std::size_t w = 0;
    for (Behaviour* b : live_) {
      if (!b) continue;
      b->update_slot_ = static_cast<std::int64_t>(w);
      live_[w++] = b;
    }
    live_.resize(w);
  }
}

namespace {
struct LaterFirst {
  template <class D>
  bool operator()(const D& x, const D& y) const {
    return x.due != y.due ? x.due > y.due : x.seq > y.seq;
  }
};
}  // namespace

void World::schedule(Behaviour& b, float delay, std::function<void()> fn) {
  delayed_.push_back({time_ + std::max(0.0f, delay), ++delayed_seq_, frame_,
                      b.node_->weak_from_this(), std::move(fn)});
  std::push_heap(delayed_.begin(), delayed_.end(), LaterFirst{});
}

void World::run_delayed_calls() {
  // Calls scheduled in this frame, also by the calls running now, wait for the next one.
  std::vector<DelayedCall> deferred;
  while (!delayed_.empty() && delayed_.front().due <= time_ + 1e-6) {
    std::pop_heap(delayed_.begin(), delayed_.end(), LaterFirst{});
    DelayedCall call = std::move(delayed_.back());
    delayed_.pop_back();
    if (call.frame >= frame_) {
      deferred.push_back(std::move(call));
      continue;
    }
    auto node = call.node.lock();
    if (!node || (node->destroy_marked_ && !node->parent_)) continue;
    call.fn();
  }
  for (auto& d : deferred) {
    delayed_.push_back(std::move(d));
    std::push_heap(delayed_.begin(), delayed_.end(), LaterFirst{});
  }
}

void World::advance_animations(float dt) {
  // In the order the nodes got their clips, each as it stands at its turn: a clip that
  // switches another animated node on or off decides whether that one moves in this frame.
  std::uint64_t after = 0;
  for (;;) {
    auto it =
        std::upper_bound(animating_.begin(), animating_.end(), after,
                         [](std::uint64_t order, const Animating& a) { return order < a.order; });
    if (it == animating_.end()) break;
    Node* n = it->node;
    after = it->order;
    if (n->animation_) n->animation_->advance(dt);
    if (n->particles_) n->particles_->advance(dt, random_);
  }
}

}  // namespace lodge
