#include <gtest/gtest.h>

#include "game_harness.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::GameRun;

TEST(Sound, TheTablePlaysByNameWithOneVoicePerEntry) {
  DataFolder data;
  GameRun run(data.path);
  Global& g = run.global();
  // Each entry has its voice, with the entry's settings.
  ASSERT_EQ(run.audio.voices().size(), 5u);
  EXPECT_TRUE(run.audio.voices()[0].loop);
  EXPECT_FLOAT_EQ(run.audio.voices()[0].volume, 0.6f);

  g.Play_Sound("Clk_snd");
  g.Play_Sound("Clk_snd");  // restarts its one voice: two starts, never two copies
  EXPECT_EQ(run.audio.plays("click"), 2u);
  EXPECT_EQ(run.audio.plays("whoosh"), 0u);  // the second "Clk_snd" entry is never used

  g.Play_Sound("clk_snd");
  EXPECT_TRUE(run.logged("Sound:clk_sndnot found!"));
}

TEST(Sound, TheEffectsSwitchSilencesAllButTheMusic) {
  DataFolder data;
  GameRun run(data.path);
  Global& g = run.global();
  g.vfx_sound = false;
  g.Play_Sound("Bgmove_snd");
  EXPECT_EQ(run.audio.plays("whoosh"), 0u);
  g.Play_Sound("Bg_snd");
  EXPECT_EQ(run.audio.plays("music"), 1u);
  g.Stop_Sound("Bg_snd");
  EXPECT_FALSE(run.audio.is_playing(0));
}

}  // namespace
}  // namespace lodge
