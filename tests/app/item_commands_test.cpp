#include <gtest/gtest.h>

#include <sstream>

#include "app/behaviours.hpp"
#include "app/headless_session.hpp"
#include "app/script_commands.hpp"
#include "app/script_runner.hpp"

namespace lodge {
namespace {

// The items test scene, past the title, ready for scripts.
struct ItemScript {
  TempFolder data{"lodge-item-commands"};
  BehaviourRegistry registry;
  ScriptCommands commands;
  std::unique_ptr<HeadlessSession> session;
  std::ostringstream report;

  ItemScript() {
    register_behaviours(registry);
    register_script_commands(commands);
    HeadlessSession::Options o;
    o.data_dir = data.path();
    session = std::make_unique<HeadlessSession>(registry, o);
    auto r = session->load(std::filesystem::path(LODGE_SCENES_DIR) / "items");
    for (auto& p : r.problems) ADD_FAILURE() << p.text();
  }
  ScriptOutcome run(const std::string& text) {
    Script s = parse_script(text, "t.lodge", commands);
    for (auto& e : s.errors) ADD_FAILURE() << e;
    return ScriptRunner(*session, report).run(s);
  }
};

const char* const kIntoTheRoom =
    "tap Title/Play_Page/NewGame\n"
    "tap Title/inst/Play\n"
    "frames 1\n";

TEST(ItemCommands, TheStripAndItsBoxesAsTheyStand) {
  ItemScript s;
  auto out = s.run(std::string(kIntoTheRoom) +
                   "expect strip 0,0,0,0\n"
                   "tap Bg1/obj7\n"
                   "frames 5\n"
                   "expect strip 0,0,0,0,7\n"  // the box is not there yet
                   "wait 1\n"
                   "expect strip 0,0,0,0,7\n"
                   "expect box 7 pressable\n"
                   "expect box 0 locked\n"
                   "expect box 7 locked\n"
                   "expect box 9 pressable\n"
                   "drag-item 7 Bg1/board7\n"
                   "expect flag hit_arr 7\n"
                   "wait 0.4\n"
                   "expect strip 0,0,0,0\n");
  EXPECT_EQ(out.failed, 3) << s.report.str();
  const std::string r = s.report.str();
  EXPECT_NE(r.find("t.lodge:7: expected the strip to show 0,0,0,0,7, found it showing 0,0,0,0"),
            std::string::npos)
      << r;
  EXPECT_NE(r.find("t.lodge:12: expected the box of object 7 locked, found it pressable"),
            std::string::npos)
      << r;
  EXPECT_NE(r.find("t.lodge:13: expected the box of object 9 pressable, found no box showing it"),
            std::string::npos)
      << r;
  EXPECT_FALSE(out.stopped);
}

TEST(ItemCommands, ABoxOutOfPlaceAndAnObjectNotHeld) {
  ItemScript s;
  auto out = s.run(std::string(kIntoTheRoom) + "expect strip 0,0,0,0\n");
  EXPECT_TRUE(out.passed()) << s.report.str();
  s.session->world().find("inventory/Boxes")->child(1)->set_local_position({0, -2, 0});
  out = s.run(
      "expect strip 0,0,0,0\nexpect box 0 away\ndrag-item 5 Bg1/board7\nexpect strip 0,0,0,0\n");
  const std::string r = s.report.str();
  EXPECT_NE(r.find("t.lodge:1: expected the box of object 0 at its place (0, -2.42) in the strip, "
                   "found it at (0, -2)"),
            std::string::npos)
      << r;
  EXPECT_NE(
      r.find("t.lodge:2: expected the box of object 0 away, found its picture at (0, 0, 0) in "
             "its box"),
      std::string::npos)
      << r;
  EXPECT_NE(r.find("t.lodge:3: error: no box of the strip shows object 5"), std::string::npos) << r;
  EXPECT_TRUE(out.stopped);
}

TEST(ItemCommands, BadLinesAreReportedBeforeAnythingRuns) {
  ItemScript s;
  Script bad = parse_script(
      "drag-item 105 Bg1/board7\nexpect strip 1,x\nexpect box 7 maybe\ndrag-item 7\ntap-item\n",
      "t.lodge", s.commands);
  EXPECT_EQ(bad.errors.size(), 5u);
}

}  // namespace
}  // namespace lodge
