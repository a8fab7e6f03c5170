#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/behaviours.hpp"
#include "app/cli.hpp"
#include "app/headless_session.hpp"

namespace lodge::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The node at a path of names below the scene's root, in the scene's JSON.
json& node_at(json& scene, const std::string& path) {
  json* n = &scene["root"];
  std::size_t from = 0;
  while (from < path.size()) {
    const std::size_t slash = path.find('/', from);
    const std::string name = path.substr(from, slash - from);
    json* next = nullptr;
    for (json& c : (*n)["children"])
      if (c.value("name", "") == name) next = &c;
    if (!next) throw std::runtime_error("no node " + path);
    n = next;
    from = slash == std::string::npos ? path.size() : slash + 1;
  }
  return *n;
}

json& add_child(json& scene, const std::string& parent, json child) {
  json& children = node_at(scene, parent)["children"];
  children.push_back(std::move(child));
  return children.back();
}

json& behaviour(json& node) {
  return node["behaviours"][0];
}

struct Checked {
  int status;
  std::string out;
};

Checked check(const json& scene) {
  TempFolder dir("lodge-play-check");
  std::ofstream(dir.path() / "scene.json") << scene.dump();
  BehaviourRegistry registry;
  register_behaviours(registry);
  std::ostringstream out, err;
  const int status = check_scene(dir.path(), registry, out, err);
  return {status, out.str()};
}

// The smallest playable scene: one room, its hotspot and the zoom view with a puzzle.
json minimal_scene() {
  std::ifstream in(fs::path(LODGE_SCENES_DIR) / "puzzle_kind" / "scene.json");
  return json::parse(in);
}

TEST(PlayCheck, TheSmallestPuzzleSceneAndTheBundledGamesPass) {
  EXPECT_EQ(check(minimal_scene()).status, kExitPassed) << check(minimal_scene()).out;
  for (const char* game : {"content/hollow_lodge", "content/demo"}) {
    std::ifstream in(fs::path(LODGE_SOURCE_DIR) / game / "scene.json");
    BehaviourRegistry registry;
    register_behaviours(registry);
    std::ostringstream out, err;
    EXPECT_EQ(check_scene(fs::path(LODGE_SOURCE_DIR) / game, registry, out, err), kExitPassed)
        << out.str();
  }
}

TEST(PlayCheck, RefusesWhatBreaksInPlayNamingTheNodeAndTheSetting) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    const char* expected;  // a whole problem line but for the file
  };
  const Case cases[] = {
      {"a hotspot's zoom view renamed",
       [](json& s) { node_at(s, "zoom_container/zoom1")["name"] = "zoom9"; },
       R"(node "Bg1/Zoom1": setting "Zoom_Touch": opens zoom view 1, and there is no "zoom1" under zoom_container)"},
      {"a zoom number naming no view",
       [](json& s) { behaviour(node_at(s, "Bg1/Zoom1"))["zoom_num"] = 7; },
       R"(node "Bg1/Zoom1": setting "Zoom_Touch.zoom_num": opens zoom view 7, and there is no "zoom7" under zoom_container)"},
      {"no close button",
       [](json& s) {
         auto& c = node_at(s, "zoom_container")["children"];
         c.erase(c.begin() + 1);
       },
       R"(node "zoom_container": the zoom views need "zoom_close" here (the close button, with Click_fun))"},
      {"a puzzle outside any zoom view",
       [](json& s) {
         json puzzle = node_at(s, "zoom_container/zoom1/puzzle");
         node_at(s, "zoom_container/zoom1")["children"] = json::array();
         add_child(s, "Bg1", puzzle);
       },
       R"(node "Bg1/puzzle": setting "count_puzzle": a puzzle plays inside a zoom view (a node "zoom<n>" under zoom_container): its solve marks the view's number solved and closes it)"},
      {"an arrow to a room that is not there",
       [](json& s) { behaviour(node_at(s, "Bg1"))["right_bg_num"] = 3; },
       R"(node "Bg1": setting "Bg_Enter.right_bg_num": the arrow leads to room 3, and there is no "Bg3" under Scene)"},
      {"a jump node to a room that is not there",
       [](json& s) {
         add_child(s, "Bg1", {{"name", "jmp7"}, {"behaviours", {{{"type", "Bgmove"}}}}});
       },
       R"(node "Bg1/jmp7": setting "Bgmove": jumps to room 7, and there is no "Bg7" under Scene)"},
      {"a condition item without its number",
       [](json& s) { behaviour(node_at(s, "Bg1/Zoom1"))["zoom_end_conditions"] = "obj5,door"; },
       R"(node "Bg1/Zoom1": setting "Zoom_Touch.zoom_end_conditions": condition "obj5,door" item "door" has no number)"},
      {"a condition flag outside the flags",
       [](json& s) { behaviour(node_at(s, "Bg1/Zoom1"))["zoom_end_conditions"] = "seen105"; },
       R"(node "Bg1/Zoom1": setting "Zoom_Touch.zoom_end_conditions": condition "seen105" number 105 of item "seen105" is outside the flags, 0 to 104)"},
      {"a condition item naming no flag",
       [](json& s) { behaviour(node_at(s, "Bg1/Zoom1"))["zoom_end_conditions"] = "ojb5"; },
       R"(node "Bg1/Zoom1": setting "Zoom_Touch.zoom_end_conditions": condition "ojb5" item "ojb5" names no flag (obj, seen, code or door), so it is never met and the conditions never hold)"},
      {"a condition item with two numbers",
       [](json& s) {
         behaviour(node_at(s, "Bg1/Zoom1"))["zoom_end_conditions"] = "obj5door6,seen1";
       },
       R"(node "Bg1/Zoom1": setting "Zoom_Touch.zoom_end_conditions": condition "obj5door6,seen1" item "obj5door6" holds 2 numbers; each item takes one, counted over the whole text, so the items after it would read the wrong ones)"},
      {"a door removing an object no collectible gives",
       [](json& s) {
         add_child(
             s, "Bg1",
             {{"name", "Door2"}, {"behaviours", {{{"type", "Door_script"}, {"iobj_remove", 9}}}}});
       },
       R"(node "Bg1/Door2": setting "Door_script.iobj_remove": removes object 9, and no collectible is object 9 (a node "obj9" with Object_Collect))"},
      {"a target taking an object no collectible gives",
       [](json& s) {
         add_child(s, "Bg1",
                   {{"name", "board4"},
                    {"behaviours", {{{"type", "HitScript"}, {"hit_arr", {4}}}}},
                    {"children", {{{"name", "panel"}}}}});
       },
       R"(node "Bg1/board4": setting "HitScript.hit_arr": takes object 4, and no collectible is object 4 (a node "obj4" with Object_Collect))"},
      {"a board slot missing",
       [](json& s) {
         add_child(s, "Bg1",
                   {{"name", "board8"},
                    {"behaviours", {{{"type", "HitScript"}, {"hit_arr", {8, 9}}}}},
                    {"children", {{{"name", "panel"}, {"children", {{{"name", "8"}}}}}}}});
       },
       R"(node "Bg1/board8": setting "HitScript.hit_arr": slot 9 has no node "panel/9")"},
      {"a collectible outside the strip's objects",
       [](json& s) {
         add_child(s, "Bg1", {{"name", "obj105"}, {"behaviours", {{{"type", "Object_Collect"}}}}});
       },
       R"(node "Bg1/obj105": setting "Object_Collect": object 105 is outside the objects, 1 to 104)"},
      {"a collectible without its picture in the strip",
       [](json& s) {
         add_child(s, "", {{"name", "iBox"}, {"children", {{{"name", "0"}}}}});
         add_child(s, "", {{"name", "flight"}, {"children", {{{"name", "3"}}}}});
         behaviour(s["root"]).update({{"iBox", "iBox"}, {"tween_mc", "flight"}});
         add_child(s, "Bg1", {{"name", "obj3"}, {"behaviours", {{{"type", "Object_Collect"}}}}});
       },
       R"(node "Bg1/obj3": setting "Object_Collect": object 3 has no picture in the box template iBox (its child "3"))"},
      {"an inner view that is not there",
       [](json& s) {
         add_child(s, "",
                   {{"name", "lists"},
                    {"behaviours", {{{"type", "Container_Zoom"}, {"inner2", "0,4"}}}}});
       },
       R"(node "lists": setting "Container_Zoom.inner2": there is no inner view "inner2" under zoom_container)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json scene = minimal_scene();
    c.change(scene);
    const Checked r = check(scene);
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_NE(r.out.find(std::string("scene.json: ") + c.expected + "\n"), std::string::npos)
        << r.out;
  }
}

TEST(PlayCheck, AScenesCheckSettingRelaxesTheRulesOfPlayOnlyWhenItSaysLoad) {
  json scene = minimal_scene();
  node_at(scene, "zoom_container/zoom1")["name"] = "zoom9";
  scene["check"] = "load";
  EXPECT_EQ(check(scene).status, kExitPassed);
  scene["check"] = "play";
  EXPECT_EQ(check(scene).status, kExitFailed);
  scene["check"] = "loose";
  const Checked r = check(scene);
  EXPECT_EQ(r.status, kExitFailed);
  EXPECT_NE(r.out.find(R"(setting "check": expected "play" or "load")"), std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace lodge::test
