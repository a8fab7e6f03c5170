#pragma once

// A behaviour that writes every hook it receives into a journal kept in its world, and a
// fixture that builds a world around it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backends/common/memory_log.hpp"
#include "engine/world.hpp"

namespace lodge::test {

using Lines = std::vector<std::string>;

// Class-wide for the probes of one world, so every test starts with an empty one.
struct Journal {
  Lines lines;
};

class Probe : public Behaviour {
 public:
  static constexpr const char* type_name = "Probe";

  std::string label;  // the node's name when empty
  bool record_updates = true;
  // Actions a test hangs on a hook, to change the world from inside the frame.
  std::function<void(Probe&)> at_awake, at_enable, at_disable, at_start, at_update, at_ping,
      at_destroy;

  void describe(Fields& f) override { f.operation("ping", &Probe::ping); }

  void awake() override { note("awake", at_awake); }
  void on_enable() override { note("enable", at_enable); }
  void on_disable() override { note("disable", at_disable); }
  void start() override { note("start", at_start); }
  void update() override {
    if (record_updates) note("update", nullptr);
    if (at_update) at_update(*this);
  }
  void on_destroy() override { note("destroy", at_destroy); }
  void on_pointer_down() override { note("down", nullptr); }
  void on_pointer_drag() override { note("drag", nullptr); }
  void on_pointer_up() override { note("up", nullptr); }
  void on_pointer_enter() override { note("enter", nullptr); }
  void on_pointer_exit() override { note("exit", nullptr); }
  void on_overlap_start(BoxCollider& other) override {
    note("overlap_start:" + other.node().name(), nullptr);
  }
  void on_overlap_end(BoxCollider& other) override {
    note("overlap_end:" + other.node().name(), nullptr);
  }

  // The operation delayed calls aim at; it notes the frame it runs in.
  void ping() { note("ping@" + std::to_string(world().frame()), at_ping); }

  std::string who() const { return label.empty() ? node().name() : label; }

 private:
  void note(const std::string& what, const std::function<void(Probe&)>& then) {
    world().shared<Journal>().lines.push_back(who() + "." + what);
    if (then) then(*this);
  }
};

inline BehaviourRegistry probe_registry() {
  BehaviourRegistry r;
  r.add<Probe>();
  return r;
}

class EngineTest : public ::testing::Test {
 protected:
  MemoryLog log;
  BehaviourRegistry registry = probe_registry();
  World world{log, registry};

  Lines& journal() { return world.shared<Journal>().lines; }
  // The lines written since the last take, optionally only those containing `part`.
  Lines take(std::string_view part = {}) {
    Lines out;
    for (auto& l : journal())
      if (l.find(part) != std::string::npos) out.push_back(l);
    journal().clear();
    return out;
  }
  Node& node(const std::string& name, Node* parent = nullptr) {
    return world.create_node(name, parent);
  }
  Probe& probe(Node& n, bool record_updates = true) {
    Probe& p = n.add<Probe>();
    p.record_updates = record_updates;
    return p;
  }
  // Screen pixels of a world point under the default camera.
  Vec2 screen(float x, float y) const { return world.camera().world_to_screen({x, y, 0}); }
};

}  // namespace lodge::test
