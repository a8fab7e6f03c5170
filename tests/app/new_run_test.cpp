#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/behaviours.hpp"
#include "app/headless_session.hpp"
#include "app/script_commands.hpp"
#include "app/script_runner.hpp"
#include "game/global.hpp"

namespace lodge {
namespace {

// The completion screen's way back to the title ends the run. What the old run held outside
// the world goes with it: a sound still playing would go on over the new run's title, and the
// voices it made are given to the new run's sound table.
TEST(NewRun, FromTheEndTheMusicStopsAndTheTitleOfAFreshRunShows) {
  TempFolder data{"lodge-new-run"};
  BehaviourRegistry registry;
  register_behaviours(registry);
  ScriptCommands commands;
  register_script_commands(commands);
  HeadlessSession::Options o;
  o.data_dir = data.path();
  HeadlessSession session(registry, o);
  auto r = session.load(std::filesystem::path(LODGE_SCENES_DIR) / "ads");
  for (auto& p : r.problems) ADD_FAILURE() << p.text();
  Script s = parse_script(
      "tap Title/Play_Page/NewGame\n"
      "tap Title/inst/Play\n"
      "frames 1\n"
      "tap inventory/right_arw\n"
      "wait 0.7\n"
      "tap inventory/right_arw\n"
      "wait 0.7\n"
      "tap Bg3/obj40\n"
      "wait 1.05\n"
      "drag-item 40 Bg3/board40\n"
      "wait 5.1\n"
      "expect active GameComplete\n",
      "t.lodge", commands);
  std::ostringstream report;
  ASSERT_TRUE(ScriptRunner(session, report).run(s).passed()) << report.str();
  const World* before = &session.world();
  const std::size_t voices = session.audio().voices().size();
  ASSERT_GT(session.audio().plays("music"), 0u);

  session.world().press_back();
  session.step();
  EXPECT_NE(&session.world(), before);
  const auto& events = session.audio().events();
  auto last_music = std::find_if(events.rbegin(), events.rend(),
                                 [](const auto& e) { return e.sound == "music"; });
  ASSERT_NE(last_music, events.rend());
  EXPECT_EQ(last_music->kind, RecordingAudio::Event::stop);
  for (std::size_t v = 0; v < voices; ++v)
    EXPECT_FALSE(session.audio().is_playing(static_cast<Audio::Voice>(v))) << "voice " << v;

  session.step();
  Global* g = session.world().root().get<Global>();
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->resume);
  // The new run's sound table takes the old one's voices: runs after runs never pile them up.
  EXPECT_EQ(session.audio().voices().size(), voices);
  Node* title = session.world().find("Title", true);
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->active_in_hierarchy());
}

}  // namespace
}  // namespace lodge
