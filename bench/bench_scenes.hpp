#pragma once

// Scenes the benchmarks play: the bundled game as it ships, and the same game holding ten or a
// hundred times its content in waiting, to show that a frame costs what is active.

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/behaviours.hpp"
#include "app/headless_session.hpp"
#include "app/play.hpp"
#include "app/script_commands.hpp"
#include "app/script_runner.hpp"

namespace lodge::bench {

namespace fs = std::filesystem;

inline fs::path bundled_game() {
  return default_play_scene(fs::path(LODGE_SOURCE_DIR));
}

// The scene text of `scene` with `times` - 1 more copies of every room and view, each set of
// copies under an inactive node "scaled1", "scaled2", … of the root: the game plays the
// originals and never wakes a copy. A copy keeps its nodes, pictures, colliders and most
// behaviours; those the scene places only once (the controller, the puzzles, the title) stay
// with the original, where their class-wide state belongs.
inline std::string scaled_scene(const std::string& scene_text, int times) {
  nlohmann::json doc = nlohmann::json::parse(scene_text);
  nlohmann::json& root = doc["root"];
  std::map<std::string, int> placed;
  auto count = [&](auto&& self, const nlohmann::json& n) -> void {
    if (n.contains("behaviours"))
      for (const auto& b : n["behaviours"]) ++placed[b["type"].get<std::string>()];
    if (n.contains("children"))
      for (const auto& c : n["children"]) self(self, c);
  };
  count(count, root);
  auto strip = [&](auto&& self, nlohmann::json& n) -> void {
    if (n.contains("behaviours")) {
      nlohmann::json kept = nlohmann::json::array();
      for (auto& b : n["behaviours"])
        if (placed[b["type"].get<std::string>()] > 1) kept.push_back(b);
      n["behaviours"] = kept;
    }
    if (n.contains("children"))
      for (auto& c : n["children"]) self(self, c);
  };
  nlohmann::json rooms = nlohmann::json::array();
  for (const auto& c : root["children"]) {
    const std::string name = c.value("name", "");
    if (name.rfind("Bg", 0) == 0 || name == "zoom_container") rooms.push_back(c);
  }
  for (auto& r : rooms) strip(strip, r);
  for (int k = 1; k < times; ++k)
    root["children"].push_back(
        {{"name", "scaled" + std::to_string(k)}, {"active", false}, {"children", rooms}});
  return doc.dump();
}

// A headless run of the bundled game (scaled `times` over) with its files in memory, driven
// by script lines.
struct Play {
  BehaviourRegistry registry;
  ScriptCommands commands;
  std::unique_ptr<HeadlessSession> session;

  explicit Play(int times = 1) {
    register_behaviours(registry);
    register_script_commands(commands);
    HeadlessSession::Options o;
    o.in_memory = true;
    session = std::make_unique<HeadlessSession>(registry, o);
    const fs::path scene = bundled_game();
    if (times == 1) {
      ok = session->load(scene).ok();
    } else {
      std::ifstream in(scene / "scene.json");
      std::stringstream text;
      text << in.rdbuf();
      ok = load_scene_text(session->world(), scaled_scene(text.str(), times), "scene.json", scene)
               .ok();
    }
  }
  ~Play() { session.reset(); }
  World& world() { return session->world(); }
  // Runs script lines (or the first `lines` lines of a script file); true when they passed.
  bool run(const Script& script) {
    std::ostringstream quiet;
    return ScriptRunner(*session, quiet).run(script).passed();
  }
  bool run(std::string_view text) { return run(parse_script(text, "bench", commands)); }
  bool ok = false;
};

}  // namespace lodge::bench
