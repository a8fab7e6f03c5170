// The record of a scene's proofs spares a start the proofs, but never lets an unwinnable
// puzzle play: a record that does not fit the scene as it is, whatever it claims, is no record.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/behaviours.hpp"
#include "app/cli.hpp"
#include "app/headless_session.hpp"
#include "engine/proof_record.hpp"
#include "engine/scene_loader.hpp"
#include "engine/world.hpp"

namespace lodge {
namespace {

namespace fs = std::filesystem;

// A count puzzle whose pieces carry the numbers `pro`: 1 … 9 can make 11 in the middle row
// and column, nine fives never can.
std::string count_scene(const std::vector<int>& pro) {
  nlohmann::json kids = nlohmann::json::array();
  for (int i = 1; i <= 9; ++i)
    kids.push_back({{"name", "b" + std::to_string(i)},
                    {"position", {1.2 * ((i - 1) % 3 - 1), 1.2 * (1 - (i - 1) / 3)}},
                    {"behaviours", {{{"type", "Property"}, {"pro", pro[i - 1]}}}}});
  nlohmann::json p = {
      {"name", "puzzle"}, {"behaviours", {{{"type", "count_puzzle"}}}}, {"children", kids}};
  return nlohmann::json{{"root", {{"children", {{{"name", "view"}, {"children", {p}}}}}}}}.dump();
}
const std::vector<int> kWinnable{1, 2, 3, 4, 5, 6, 7, 8, 9};
const std::vector<int> kUnwinnable(9, 5);

struct Loaded {
  bool ok;
  std::string problems;
  std::size_t spared, made;
};

struct ProofRecordTest : ::testing::Test {
  TempFolder dir{"lodge-proofs"};
  BehaviourRegistry registry;
  ProofRecordTest() { register_behaviours(registry); }

  fs::path scene(const std::string& name, const std::string& text) {
    fs::create_directories(dir.path() / name);
    std::ofstream(dir.path() / name / "scene.json") << text;
    return dir.path() / name;
  }
  std::string record_of(const fs::path& scene) {
    std::ostringstream out, err;
    EXPECT_EQ(check_scene(scene, registry, out, err, scene / "proofs.json"), 0)
        << out.str() << err.str();
    std::ifstream in(scene / "proofs.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void put_record(const fs::path& scene, const std::string& text) {
    std::ofstream(scene / "proofs.json") << text;
  }
  Loaded load(const fs::path& scene) {
    MemoryLog log;
    World world(log, registry);
    SceneLoadResult r = load_scene(world, scene);
    std::string problems;
    for (auto& p : r.problems) problems += p.text() + "\n";
    return {r.ok(), problems, world.proofs().spared_count(), world.proofs().made_count()};
  }
};

TEST_F(ProofRecordTest, AMatchingRecordSparesTheProofAndNoOtherIsTrusted) {
  const fs::path good = scene("good", count_scene(kWinnable));
  const std::string record = record_of(good);
  ASSERT_NE(record.find("view/puzzle count_puzzle"), std::string::npos) << record;
  Loaded trusted = load(good);
  EXPECT_TRUE(trusted.ok) << trusted.problems;
  EXPECT_EQ(trusted.spared, 1u);
  EXPECT_EQ(trusted.made, 0u);

  // Each of these must be proved at load: the unwinnable puzzle is refused every time.
  nlohmann::json forged = nlohmann::json::parse(record);
  const fs::path bad = scene("bad", count_scene(kUnwinnable));
  forged["scene"] = Digest::hex(Digest().add(count_scene(kUnwinnable)).value());
  nlohmann::json garbled = forged;
  garbled["proofs"]["view/puzzle count_puzzle"] = "not a digest";
  struct Case {
    const char* what;
    std::string record;
  };
  const Case cases[] = {
      {"stale: made before the puzzle was edited", record},
      {"forged: this scene's digest over the winnable puzzle's proof", forged.dump()},
      {"garbled entry", garbled.dump()},
      {"not JSON", "{\"format\": 1, \"scene\": "},
      {"another format",
       nlohmann::json{{"format", 2}, {"scene", forged["scene"]}, {"proofs", forged["proofs"]}}
           .dump()},
      // A format that is no number is refused like any other, not taken for 1 nor thrown on.
      {"format as text",
       nlohmann::json{{"format", "1"}, {"scene", forged["scene"]}, {"proofs", forged["proofs"]}}
           .dump()},
      {"format as true",
       nlohmann::json{{"format", true}, {"scene", forged["scene"]}, {"proofs", forged["proofs"]}}
           .dump()},
  };
  for (const Case& c : cases) {
    put_record(bad, c.record);
    Loaded l = load(bad);
    EXPECT_FALSE(l.ok) << c.what;
    EXPECT_NE(l.problems.find("no arrangement of the pieces' numbers"), std::string::npos)
        << c.what << "\n"
        << l.problems;
    EXPECT_EQ(l.spared, 0u) << c.what;
  }

  // A record made for another scene, beside one with the very same puzzle and one node more:
  // ignored, and the proof is made.
  nlohmann::json more = nlohmann::json::parse(count_scene(kWinnable));
  more["root"]["children"].push_back({{"name", "sign"}});
  const fs::path other = scene("other", more.dump());
  put_record(other, record);
  Loaded l = load(other);
  EXPECT_TRUE(l.ok) << l.problems;
  EXPECT_EQ(l.spared, 0u);
  EXPECT_EQ(l.made, 1u);
}

}  // namespace
}  // namespace lodge
