#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/behaviours.hpp"
#include "backends/common/memory_log.hpp"
#include "engine/scene_loader.hpp"
#include "engine/world.hpp"
#include "game/game_harness.hpp"
#include "puzzles/number_lock.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::GameRun;

std::vector<std::string> problems_of(const nlohmann::json& root) {
  MemoryLog log;
  BehaviourRegistry registry;
  register_behaviours(registry);
  World world(log, registry);
  std::vector<std::string> out;
  nlohmann::json scene = {{"root", root}};
  for (auto& p : load_scene_text(world, scene.dump(), "scene.json", ".").problems)
    out.push_back(p.text());
  return out;
}

// A lock "view/lock" of `buttons` buttons, each with `pictures` children.
nlohmann::json lock_scene(nlohmann::json settings, int buttons, int pictures = 0) {
  settings["type"] = "NumberLock";
  nlohmann::json kids = nlohmann::json::array();
  for (int i = 1; i <= buttons; ++i) {
    nlohmann::json b = {{"name", puzzles::piece_name(i)}, {"collider", {{"size", {1, 1}}}}};
    for (int p = 0; p < pictures; ++p) b["children"].push_back({{"name", std::to_string(p)}});
    kids.push_back(b);
  }
  nlohmann::json lock = {{"name", "lock"}, {"behaviours", {settings}}, {"children", kids}};
  return {{"name", "S"}, {"children", {{{"name", "view"}, {"children", {lock}}}}}};
}

// A dial; `entry` adds settings for its entry and a node "entry" (a text field or not).
nlohmann::json dial_scene(const std::string& answer,
                          nlohmann::json entry = nlohmann::json::object(),
                          bool entry_has_text = true) {
  nlohmann::json lock = {{"type", "rot_puzzle"}, {"answer", answer}, {"round_mc", "dial"}};
  lock.update(entry);
  nlohmann::json node = {{"name", "entry"}};
  if (entry_has_text) node["text"] = "";
  return {{"name", "S"},
          {"children",
           {{{"name", "dial"}, {"behaviours", {{{"type", "Property"}}}}},
            node,
            {{"name", "lock"}, {"behaviours", {lock}}}}}};
}

TEST(LockCheck, AnswersNoPlayerCanEnterAreProblems) {
  struct Case {
    nlohmann::json root;
    std::string problem;  // "" for a lock that loads
  };
  const Case cases[] = {
      {lock_scene({{"answer", "3,1,2,"}, {"order_click", true}}, 3), ""},
      {lock_scene({{"answer", "3,12,"}, {"order_click", true}}, 3),
       "answer enters 12, and no button's name gives it"},
      {lock_scene({{"answer", "2,0,4,"}}, 3, 5), ""},
      {lock_scene({{"answer", "2,0,5,"}}, 3, 5), "answer wants picture 5 of b3, which has 5"},
      {lock_scene({{"answer", "2,0,"}}, 3, 5), "answer holds 2 values for 3 buttons"},
      {lock_scene({{"answer", "2,0,4"}}, 3, 5), "is not whole numbers each followed by a comma"},
      {lock_scene({{"answer", "90,0,270,"}, {"rot_angle", 90}}, 3), ""},
      {lock_scene({{"answer", "90,45,270,"}, {"rot_angle", 90}}, 3),
       "answer turns b2 to 45, where a knob turning 90 never stops"},
      {lock_scene({{"answer", "2,0,1,"}, {"click_count", true}}, 3), ""},
      {lock_scene({{"answer", "0,0,0,"}, {"click_count", true}}, 3),
       "answer is the untouched lock"},
      {lock_scene({{"answer", "1,"}, {"order_click", true}}, 34), "at most 33 can hold a value"},
      {dial_scene("315,180,"), ""},
      {dial_scene("-45,0,135,"), ""},
      {dial_scene("180,45,"), "answer stops at 45, where the dial never stops"},
      {dial_scene("180"), "is not stops in degrees each followed by a comma"},
      {dial_scene("180,", {{"entry_text", "entry"}, {"stop_names", "N,NE,E,SE,S,SW,W,NW"}}), ""},
      {dial_scene("180,", {{"entry_text", "entry"}}, false), "entry_text entry has no text field"},
      {dial_scene("180,", {{"stop_names", "N,E,S,W"}}),
       "stop_names \"N,E,S,W\" is not eight names"},
  };
  for (const Case& c : cases) {
    auto problems = problems_of(c.root);
    if (c.problem.empty()) {
      EXPECT_EQ(problems, std::vector<std::string>{}) << c.root.dump();
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << c.root.dump();
    // The problem names the lock's node.
    EXPECT_TRUE(problems[0].find("node \"view/lock\"") != std::string::npos ||
                problems[0].find("node \"lock\"") != std::string::npos)
        << problems[0];
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
  }
}

// The scene tests/scenes/locks: zoom 3 holds three knobs turning 90 degrees a press.
TEST(NumberLock, AKnobTurnsFromWhereItWasSentNotFromWhereItIsNow) {
  DataFolder data;
  GameRun run(data.path, "locks");
  run.tap("Title/Play_Page/NewGame");
  run.tap("Title/inst/Play");
  run.frames(1);
  run.tap("Bg1/Zoom3");
  run.frames(1);
  Node* knob = run.node("zoom_container/zoom3/lock/k1");
  auto* lock = run.node("zoom_container/zoom3/lock")->get<NumberLock>();
  // Two presses a frame apart, as a slow frame might bring them: the second comes while the
  // first turn is under way.
  lock->click_fun(*knob);
  run.frames(2);
  lock->click_fun(*knob);
  run.wait(0.3f);
  EXPECT_EQ(lock->val_arr[0], 180);
  EXPECT_NEAR(knob->local_rotation().z, 180, 0.5);
  lock->click_fun(*knob);
  lock->click_fun(*knob);
  run.wait(0.3f);
  EXPECT_EQ(lock->val_arr[0], 0);
}

}  // namespace
}  // namespace lodge
