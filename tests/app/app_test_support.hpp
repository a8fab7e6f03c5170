#pragma once

// Probe behaviours and a small harness: a session on a scene written in the test, a script
// written in the test, and what the run reported.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/headless_session.hpp"
#include "app/script_runner.hpp"
#include "app/standard_commands.hpp"
#include "engine/scene_loader.hpp"

namespace lodge::test {

// Every pointer event a Probe received, in order, with where the pointer was in the world.
struct PointerEvents {
  struct Event {
    std::string kind;  // down, drag, up, enter, exit
    std::string node;
    Vec3 at;
  };
  std::vector<Event> events;
  std::vector<std::string> kinds_on(const std::string& node) const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e.node == node) out.push_back(e.kind);
    return out;
  }
};

// Records pointer events; logs "up NAME" on each release, and plays its sound if it has one.
class Probe : public Behaviour {
 public:
  static constexpr const char* type_name = "Probe";
  const SoundClip* sound = nullptr;
  void describe(Fields& f) override { f.add("sound", sound); }

  void on_pointer_down() override { note("down"); }
  void on_pointer_drag() override { note("drag"); }
  void on_pointer_up() override {
    note("up");
    world().log().info("up " + node().name());
    if (sound && world().services().audio) {
      Audio& a = *world().services().audio;
      a.play(a.create_voice(sound, 1, 1, false));
    }
  }
  void on_pointer_enter() override { note("enter"); }
  void on_pointer_exit() override { note("exit"); }

 private:
  void note(const char* kind) {
    world().shared<PointerEvents>().events.push_back(
        {kind, node().name(), world().pointer_world()});
  }
};

// Counts its per-frame steps, logs "started" when it starts and "back" when the back key went
// down in a frame.
class Ticker : public Behaviour {
 public:
  static constexpr const char* type_name = "Ticker";
  int updates = 0;
  void start() override { world().log().info("started"); }
  void update() override {
    ++updates;
    if (world().back_pressed()) world().log().info("back");
  }
};

inline void register_probes(BehaviourRegistry& r) {
  r.add<Probe>();
  r.add<Ticker>();
}

// A session on a scene given as JSON text, ready to run scripts given as text.
struct ScriptHarness {
  TempFolder data{"lodge-app-test"};
  BehaviourRegistry registry;
  ScriptCommands commands;
  std::unique_ptr<HeadlessSession> session;
  std::ostringstream report;

  ScriptHarness() {
    register_probes(registry);
    register_standard_commands(commands);
  }

  // Loads the scene; a scene that does not load fails the test.
  void load(const std::string& scene_json) {
    HeadlessSession::Options o;
    o.data_dir = data.path();
    session = std::make_unique<HeadlessSession>(registry, o);
    SceneLoadResult r = load_scene_text(session->world(), scene_json, "scene.json", data.path());
    for (auto& p : r.problems) ADD_FAILURE() << p.text();
  }

  Script parse(const std::string& text) { return parse_script(text, "test.lodge", commands); }

  // Parses and runs; a script that does not parse fails the test.
  ScriptOutcome run(const std::string& text) {
    Script s = parse(text);
    for (auto& e : s.errors) ADD_FAILURE() << e;
    return ScriptRunner(*session, report).run(s);
  }

  World& world() { return session->world(); }
  const std::vector<PointerEvents::Event>& events() {
    return world().shared<PointerEvents>().events;
  }
};

}  // namespace lodge::test
