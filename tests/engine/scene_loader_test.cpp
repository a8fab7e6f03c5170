#include "engine/scene_loader.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <filesystem>

#include <fstream>

#include "backends/common/memory_log.hpp"
#include "engine/asset_catalog.hpp"
#include "engine/world.hpp"

namespace lodge {
namespace {

struct Entry {
  std::string name;
  float volume = 1;
  const SoundClip* clip = nullptr;
  void describe(Fields& f) { f.add("name", name).add("volume", volume).add("clip", clip); }
};

class Holder : public Behaviour {
 public:
  static constexpr const char* type_name = "Holder";
  int count = 0;
  float speed = 0;
  bool flag = false;
  std::string label;
  Vec3 offset;
  Color tint;
  const Picture* picture = nullptr;
  NodeRef other;
  std::vector<int> numbers;
  std::vector<NodeRef> nodes;
  std::vector<Entry> entries;
  // Set in awake, to show references are in place before any hook runs.
  std::string other_name_at_awake;

  void describe(Fields& f) override {
    f.add("count", count).add("speed", speed).add("flag", flag).add("label", label);
    f.add("offset", offset).add("tint", tint).add("picture", picture).add("other", other);
    f.add("numbers", numbers).add("nodes", nodes).add("entries", entries);
  }
  void awake() override { other_name_at_awake = other ? other->name() : "(none)"; }
};

class Needy : public Behaviour {
 public:
  static constexpr const char* type_name = "Needy";
  BehaviourRef<Holder> holder;
  void describe(Fields& f) override { f.add("holder", holder); }
};

struct LoaderTest : ::testing::Test {
  MemoryLog log;
  BehaviourRegistry registry;
  std::filesystem::path dir;

  LoaderTest() {
    registry.add<Holder>();
    registry.add<Needy>();
    // A folder no other test or program holds at the same time.
    std::string pattern = (std::filesystem::temp_directory_path() / "lodge-loader-XXXXXX").string();
    dir = mkdtemp(pattern.data()) ? std::filesystem::path(pattern)
                                  : std::filesystem::temp_directory_path() / "lodge-loader";
    std::filesystem::create_directories(dir);
  }
  ~LoaderTest() override { std::filesystem::remove_all(dir); }

  SceneLoadResult load(World& w, const std::string& text) {
    return load_scene_text(w, text, "scene.json", dir);
  }
};

const char* kScene = R"({
  "resolution": [1280, 720],
  "camera": {"position": [1, 2], "size": 5},
  "pictures": {
    "card": {"size": [200, 100], "ppu": 100, "pivot": [0, 0]},
    "box{i}": {"size": [10, 10]}
  },
  "sounds": {"click": {}},
  "root": {
    "name": "Scene",
    "behaviours": [{"type": "Holder", "count": 3, "speed": 1.5, "flag": true, "label": "hi",
                    "offset": [1, 2, 3], "tint": [1, 0, 0, 0.5], "picture": "card",
                    "other": "Canvas/Box", "numbers": [4, 5, 6],
                    "nodes": ["Canvas", "Canvas/Box"],
                    "entries": [{"name": "click", "volume": 0.5, "clip": "click"}]}],
    "children": [
      {"name": "Canvas", "scale": 2, "children": [
        {"name": "Box", "position": [1, 1], "rotation": 90, "tag": "Finish",
         "sprite": {"picture": "card", "order": 4}, "collider": {"trigger": true},
         "behaviours": [{"type": "Needy", "holder": "/"}]},
        {"name": "Strip", "active": false, "children": [
          {"repeat": {"from": 0, "to": 104, "step": {"position": [0, 1.21]},
                      "node": {"sprite": "card", "behaviours": [{"type": "Holder", "label": "n{i}"}]}}}
        ]}
      ]}
    ]
  }
})";

TEST_F(LoaderTest, BuildsTheTreeComponentsAndSettings) {
  World w(log, registry);
  auto r = load(w, kScene);
  for (auto& p : r.problems) ADD_FAILURE() << p.text();
  ASSERT_TRUE(r.ok());

  EXPECT_EQ(w.camera().size, 5);
  EXPECT_EQ(w.camera().position, (Vec2{1, 2}));
  Node& root = w.root();
  EXPECT_EQ(root.name(), "Scene");
  Holder* h = root.get<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->count, 3);
  EXPECT_FLOAT_EQ(h->speed, 1.5f);
  EXPECT_TRUE(h->flag);
  EXPECT_EQ(h->label, "hi");
  EXPECT_EQ(h->offset, (Vec3{1, 2, 3}));
  EXPECT_EQ(h->tint, (Color{1, 0, 0, 0.5f}));
  ASSERT_NE(h->picture, nullptr);
  EXPECT_EQ(h->picture->name, "card");
  EXPECT_EQ(h->numbers, (std::vector<int>{4, 5, 6}));
  ASSERT_EQ(h->nodes.size(), 2u);
  EXPECT_EQ(h->nodes[1].get(), w.find("Canvas/Box"));
  ASSERT_EQ(h->entries.size(), 1u);
  EXPECT_FLOAT_EQ(h->entries[0].volume, 0.5f);
  EXPECT_EQ(h->entries[0].clip, w.assets().sound("click"));
  EXPECT_EQ(h->other_name_at_awake, "Box");

  Node* box = w.find("Canvas/Box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->tag(), "Finish");
  EXPECT_EQ(box->local_rotation().z, 90);
  EXPECT_EQ(box->position(), (Vec3{2, 2, 0}));  // through the parent's scale of 2
  EXPECT_EQ(box->sprite()->sorting_order, 4);
  // The collider took the picture's size (2 x 1 units) and centre (pivot at the corner).
  ASSERT_NE(box->collider(), nullptr);
  EXPECT_TRUE(box->collider()->trigger);
  EXPECT_EQ(box->collider()->size, (Vec2{2, 1}));
  EXPECT_EQ(box->collider()->offset, (Vec2{1, 0.5f}));
  EXPECT_EQ(box->get<Needy>()->holder.get(), h);

  Node* strip = w.find("Canvas/Strip", true);
  ASSERT_NE(strip, nullptr);
  EXPECT_FALSE(strip->active_in_hierarchy());
  ASSERT_EQ(strip->child_count(), 105u);
  Node* last = strip->child(104);
  EXPECT_EQ(last->name(), "104");
  EXPECT_NEAR(last->local_position().y, 104 * 1.21f, 1e-3);
  EXPECT_EQ(last->get<Holder>()->label, "n104");
  // Inactive nodes are found through a parent, but not from the world by default.
  EXPECT_EQ(w.find("Canvas/Strip/7"), nullptr);
  EXPECT_EQ(strip->find("7")->get<Holder>()->label, "n7");
}

TEST_F(LoaderTest, ReportsEveryProblemWithFileNodeAndSetting) {
  struct Case {
    std::string root;  // the root node's JSON
    std::string node, setting, message_part;
  };
  const Case cases[] = {
      {R"({"behaviours": [{"type": "Nope"}]})", "(root)", "behaviours[0]",
       "unknown behaviour type"},
      {R"({"behaviours": [{"type": "Holder", "colour": 1}]})", "(root)", "Holder.colour",
       "unknown setting"},
      {R"({"behaviours": [{"type": "Holder", "count": "three"}]})", "(root)", "Holder.count",
       "whole number"},
      {R"({"behaviours": [{"type": "Holder", "numbers": [1, "x"]}]})", "(root)",
       "Holder.numbers[1]", "whole number"},
      {R"({"behaviours": [{"type": "Holder", "count": 4294967297}]})", "(root)", "Holder.count",
       "fits in 32 bits"},
      {R"({"behaviours": [{"type": "Holder", "count": -2147483649}]})", "(root)", "Holder.count",
       "fits in 32 bits"},
      {R"({"behaviours": [{"type": "Holder", "entries": [{"volum": 1}]}]})", "(root)",
       "Holder.entries[0].volum", "unknown setting"},
      {R"({"children": [{"name": "A", "behaviours": [{"type": "Holder", "other": "B/C"}]}]})", "A",
       "Holder.other", "no node at \"B/C\""},
      {R"({"children": [{"name": "A", "behaviours": [{"type": "Needy", "holder": "."}]}]})", "A",
       "Needy.holder", "has no Holder"},
      {R"({"children": [{"name": "A", "sprite": "nothing"}]})", "A", "sprite", "no picture named"},
      {R"({"children": [{"name": "A", "colour": 1}]})", "A", "colour", "unknown node setting"},
      // Components read their settings as behaviours do.
      {R"({"children": [{"name": "A", "sprite": {"order": "top"}}]})", "A", "sprite.order",
       "whole number"},
      {R"({"children": [{"name": "A", "collider": {"sizes": [1, 1]}}]})", "A", "collider.sizes",
       "unknown setting"},
      {R"({"children": [{"name": "A", "text": {"size": 0}}]})", "A", "text", "above 0"},
      {R"({"children": [{"name": "A", "text": {"align": "middle"}}]})", "A", "text.align",
       "left, center or right"},
      {R"({"children": [{"name": "A", "particles": {"rate": "fast"}}]})", "A", "particles.rate",
       "a number"},
      // Ranges whose count would overflow, and so never end.
      {R"({"children": [{"repeat": {"from": 2147483640, "to": 2147483647, "node": {}}}]})",
       "(root)", "children[0].repeat", "bad range"},
      {R"({"children": [{"repeat": {"from": -2147483648, "to": 2147483647, "node": {}}}]})",
       "(root)", "children[0].repeat", "bad range"},
      {R"({"children": [{"name": "A", "children": [{"name": "B", "position": "up"}]}]})", "A/B",
       "position", "bad value"},
  };
  for (const Case& c : cases) {
    World w(log, registry);
    auto r = load(w, std::string(R"({"root": )") + c.root + "}");
    ASSERT_EQ(r.problems.size(), 1u) << c.root;
    const SceneProblem& p = r.problems[0];
    EXPECT_EQ(p.file, "scene.json");
    EXPECT_EQ(p.node_path, c.node) << c.root;
    EXPECT_EQ(p.setting, c.setting) << c.root;
    EXPECT_NE(p.message.find(c.message_part), std::string::npos) << p.text();
  }
}

// Node paths and settings are put into words only when a problem is reported: each problem
// still names the node it was found on, however deep, copied or referenced that node is.
TEST_F(LoaderTest, ProblemsNameTheirNodeWhereverItSits) {
  const std::string huge(1000, 'x');
  struct Case {
    std::string root;
    std::vector<std::pair<std::string, std::string>> where;  // node, setting of each problem
  };
  const Case cases[] = {
      {R"({"children": [{"name": "A", "children": [{"name": "B", "children": [
           {"name": "C", "behaviours": [{"type": "Holder", "count": "x"}]}]}]}]})",
       {{"A/B/C", "Holder.count"}}},
      // Copies made by a repeat, each under its own number.
      {R"({"children": [{"name": "R", "children": [{"repeat": {"from": 1, "to": 2,
           "node": {"name": "n{i}", "sprite": {"order": "x"}}}}]}]})",
       {{"R/n1", "sprite.order"}, {"R/n2", "sprite.order"}}},
      {R"({"children": [{"name": "R", "children": [{"repeat": {"from": 7, "to": 7,
           "node": {"text": {"size": 0}}}}]}]})",
       {{"R/7", "text"}}},
      // A node without a name is named by its place among its siblings.
      {R"({"children": [{"name": "A", "children": [{"name": "B"}, {"tag": "t"}]}]})",
       {{"A/children[1]", "name"}}},
      // References resolve after the whole tree is read, and name the node they sit on.
      {R"({"children": [{"name": "A", "children": [{"name": "B", "behaviours": [
           {"type": "Holder", "nodes": ["/A", "Nowhere"]}]}]}]})",
       {{"A/B", "Holder.nodes[1]"}}},
      {R"({"children": [{"name": "A", "behaviours": [
           {"type": "Holder", "entries": [{"clip": null}, {"clip": "none"}]}]}]})",
       {{"A", "Holder.entries[1].clip"}}},
      {R"({"children": [{"name": "A", "children": [{"name": "B", "children": [
           {"repeat": {"from": 0, "to": 1, "node": {}, "stride": 2}}]}]}]})",
       {{"A/B", "children[0].repeat.stride"}}},
      // A huge name is cut in the middle of the path, its two ends kept.
      {R"({"children": [{"name": "A", "children": [{"name": ")" + huge +
           R"(", "children": [{"name": "B", "colour": 1}]}]}]})",
       {{cut_for_message("A/" + huge + "/B"), "colour"}}},
  };
  for (const Case& c : cases) {
    World w(log, registry);
    auto r = load(w, R"({"sounds": {"click": {}}, "root": )" + c.root + "}");
    ASSERT_EQ(r.problems.size(), c.where.size()) << c.root << "\n" << r.problems[0].text();
    for (std::size_t i = 0; i < c.where.size(); ++i) {
      EXPECT_EQ(r.problems[i].node_path, c.where[i].first) << c.root;
      EXPECT_EQ(r.problems[i].setting, c.where[i].second) << c.root;
    }
  }
}

// The scene's values are kept in a document of the loader's own: its objects must read as a
// JSON object read into a map does, the last of two equal keys kept, in small objects and in
// large ones alike.
TEST_F(LoaderTest, AKeyWrittenTwiceKeepsItsLastValue) {
  std::string pictures;
  for (int i = 40; i > 0; --i) pictures += "\"p" + std::to_string(i) + "\": {\"size\": [1, 1]}, ";
  World w(log, registry);
  auto r = load(w, R"({"pictures": {)" + pictures + R"("p7": {"size": [3, 2]}},
    "root": {"children": [{"name": "A", "tag": "first", "active": false, "tag": "last"}]}})");
  ASSERT_TRUE(r.ok()) << r.problems[0].text();
  EXPECT_EQ(w.root().find("A")->tag(), "last");
  EXPECT_EQ(w.assets().picture("p7")->width, 3);
  EXPECT_EQ(w.assets().pictures.size(), 40u);
}

TEST_F(LoaderTest, AFaultySceneListsAllProblemsAndWakesNothing) {
  World w(log, registry);
  auto r = load(w, R"({
    "pictures": {"bg": {"file": "art/bg.png"}},
    "root": {"behaviours": [{"type": "Holder", "other": "Missing", "count": 1.5}]}
  })");
  ASSERT_EQ(r.problems.size(), 3u);
  EXPECT_NE(r.problems[0].message.find("missing asset file \"art/bg.png\""), std::string::npos);
  // The world keeps its empty root: no behaviour of the faulty scene ever ran.
  EXPECT_EQ(w.root().get<Holder>(), nullptr);
}

TEST_F(LoaderTest, InvalidJsonNamesTheLine) {
  World w(log, registry);
  auto r = load(w, "{\n  \"root\": {\n    \"name\": \"x\",,\n  }\n}");
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_NE(r.problems[0].message.find("line 3, column 17"), std::string::npos)
      << r.problems[0].text();
  // The parser reads the text without its lines' indentation; what that leaves out must
  // never make JSON of a text that is none: a raw line break in a string, then indentation,
  // and two numbers a line apart.
  for (const char* text :
       {"{\"root\": {\"name\": \"x\n    y\"}}", "{\"root\": {\"tag\": 1\n  2}}"}) {
    World other(log, registry);
    auto bad = load(other, text);
    ASSERT_EQ(bad.problems.size(), 1u) << text;
    EXPECT_NE(bad.problems[0].message.find("not valid JSON at line"), std::string::npos)
        << bad.problems[0].text();
  }
}

// Files that once aborted the program, looped without end or asked for billions of nodes: each
// is now a problem with its place, found at once.
TEST_F(LoaderTest, HostileFilesAreProblemsNotCrashesOrHangs) {
  std::string deep = R"({"name": "n")";
  for (int i = 0; i < 7000; ++i) deep += R"(, "children": [{"name": "n")";
  for (int i = 0; i < 7000; ++i) deep += "}]";
  deep += "}";
  struct Case {
    std::string text, problem;
  };
  const Case cases[] = {
      {R"({"resolution": [1e30, 720], "root": {"name": "S"}})", "a number beyond 1e9 in size"},
      {R"({"pictures": {"p": {"size": [1e400, 5]}}, "root": {"name": "S"}})",
       "not a readable JSON file"},
      {R"({"root": {"name": "S", "children": [{"name": "a", "position": [1e300, 0]}]}})",
       "root.children[0].position[0]"},
      {R"({"root": {"name": "S", "behaviours": [{"type": "Holder", "count": 18446744073709551615}]}})",
       "expected a whole number that fits in 32 bits"},
      {R"({"pictures": {"p{i}": {"numbers": [-2147483648, 2147483647], "size": [1, 1]}}, "root": {"name": "S"}})",
       "expected [first, last]"},
      {R"({"root": {"name": "S", "children": [{"repeat": {"from": 1, "to": 100000, "node": {"name": "a{i}",
           "children": [{"repeat": {"from": 1, "to": 100000, "node": {"name": "b"}}}]}}}]}})",
       "the scene makes more than 250000 nodes"},
      {R"({"root": )" + deep + "}", "nested deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    World w(log, registry);
    SceneLoadResult r = load(w, c.text);
    ASSERT_FALSE(r.ok()) << c.problem;
    bool found = false;
    for (const auto& p : r.problems) found |= p.text().find(c.problem) != std::string::npos;
    EXPECT_TRUE(found) << c.problem << "; first: " << r.problems[0].text();
  }
  // Nesting up to the bound loads (a value inside 256 arrays and objects); one level more is
  // named. The same holds for a fraction at 1e9 and one past it.
  for (int levels : {255, 256}) {
    World w(log, registry);
    const std::string text = R"({"format": )" + std::string(levels, '[') + "0" +
                             std::string(levels, ']') + R"(, "root": {"name": "S"}})";
    const SceneLoadResult r = load(w, text);
    EXPECT_EQ(r.ok(), levels == 255) << levels << ": " << (r.ok() ? "" : r.problems[0].text());
  }
  for (const char* number : {"1e9", "-1.0000001e9"}) {
    World w(log, registry);
    const SceneLoadResult r =
        load(w, std::string(R"({"format": [)") + number + R"(], "root": {"name": "S"}})");
    EXPECT_EQ(r.ok(), number[0] == '1') << number;
  }
  // The last numbers a range may name still load, each once.
  World w(log, registry);
  EXPECT_TRUE(
      load(w, R"({"pictures": {"p{i}": {"numbers": [2147483640, 2147483647], "size": [1, 1]}},
                         "root": {"name": "S"}})")
          .ok());
  EXPECT_NE(w.assets().picture("p2147483647"), nullptr);
}

TEST_F(LoaderTest, PictureSizeComesFromThePngFile) {
  // A 3 x 2 PNG header is all the loader reads.
  const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0,
                               0,    13,  'I', 'H', 'D',  'R',  0,    0,    0, 3,
                               0,    0,   0,   2,   8,    6,    0,    0,    0};
  std::filesystem::create_directories(dir / "art");
  std::ofstream(dir / "art/p.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png), sizeof png);
  World w(log, registry);
  auto r = load(w, R"({"pictures": {"p": {"file": "art/p.png", "ppu": 1}}, "root": {}})");
  ASSERT_TRUE(r.ok()) << r.problems[0].text();
  EXPECT_EQ(w.assets().picture("p")->world_size(), (Vec2{3, 2}));
}

TEST_F(LoaderTest, LoadsFromAFolder) {
  std::ofstream(dir / "scene.json") << R"({"root": {"name": "R"}})";
  World w(log, registry);
  EXPECT_TRUE(load_scene(w, dir).ok());
  EXPECT_EQ(w.root().name(), "R");
  World w2(log, registry);
  auto r = load_scene(w2, dir / "missing");
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_NE(r.problems[0].message.find("cannot open"), std::string::npos);
}

// A packaged game (the web build's) is loaded from its asset list alone: no asset file is on
// disk, sizes come from the list, and what the list lacks is missing as it would be on disk.
TEST_F(LoaderTest, APackagedAssetListStandsInForTheFolder) {
  auto catalog = ManifestCatalog::parse(R"({"files": {
    "art/bg.png": {"bytes": 5120, "width": 1280, "height": 720, "opaque": true},
    "sounds/click.wav": {"bytes": 900, "url": "sounds/click.ogg"}}})");
  ASSERT_TRUE(catalog);
  EXPECT_EQ(catalog->find("sounds/click.wav")->url, "sounds/click.ogg");
  EXPECT_TRUE(catalog->find("art/bg.png")->opaque);
  EXPECT_FALSE(catalog->find("sounds/click.wav")->opaque);
  World w(log, registry);
  auto r = load_scene_text(w, R"({
    "pictures": {"bg": "art/bg.png"},
    "sounds": {"click": "sounds/click.wav"},
    "root": {"name": "r"}
  })",
                           "scene.json", dir / "nowhere", &*catalog);
  EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems[0].text());
  EXPECT_EQ(w.assets().pictures.at("bg")->width, 1280);
  EXPECT_EQ(w.assets().pictures.at("bg")->height, 720);

  World w2(log, registry);
  r = load_scene_text(w2, R"({"pictures": {"bg": "art/other.png"}, "root": {}})", "scene.json", dir,
                      &*catalog);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_NE(r.problems[0].message.find("missing asset file \"art/other.png\""), std::string::npos);
}

TEST(AssetCatalog, ListsThatAreNotOneAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"", "not an asset list"},
      {"[]", "not an asset list"},
      {R"({"files": []})", "not an asset list"},
      {R"({"files": {"a.png": 3}})", "\"a.png\" is not an object"},
      {R"({"files": {"a.png": {"width": -1}}})", "bad size"},
      {R"({"files": {"a.png": {"bytes": 1.5}}})", "bad size"},
      {R"({"files": {"a.png": {"height": 100000}}})", "bad size"},
      {R"({"files": {"a.wav": {"url": 7}}})", "bad url"},
      {R"({"files": {"a.png": {"opaque": 1}}})", "bad opaque"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ManifestCatalog::parse(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
  }
}

}  // namespace
}  // namespace lodge
