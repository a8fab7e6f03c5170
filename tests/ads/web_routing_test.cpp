#include <gtest/gtest.h>

#include "game/game_harness.hpp"

namespace lodge::testing {
namespace {

TEST(WebRouting, ThePagesDomainIsBoundedAndCleanedOfControlCharacters) {
  DataFolder data;
  GameRun run{data.path, "ads", 1, BuildKind::web};
  run.global().kiln_call(std::string("games\x01.exa\nmple\x7f"));
  EXPECT_EQ(run.global().web_ads.website_name, "games.example");
  EXPECT_TRUE(run.logged("domain_namegames.example"));
  run.global().kiln_call(std::string(1000, 'a'));
  EXPECT_EQ(run.global().web_ads.website_name.size(), 253u);
  run.global().kiln_call("");
  EXPECT_EQ(run.global().web_ads.website_name, "");
}

// The page's word on its site comes with the session's delivery between frames, as every
// service's does, and only a live controller hears it, after a restart too.
TEST(WebRouting, ThePagesSiteReachesTheControllerAtTheNextDelivery) {
  DataFolder data;
  GameRun run{data.path, "ads", 1, BuildKind::web};
  run.page.name_site("cpm.example");
  EXPECT_NE(run.global().web_ads.website_name, "cpm.example");
  run.step();
  EXPECT_EQ(run.global().web_ads.website_name, "cpm.example");
  EXPECT_EQ(run.count("domain_namecpm.example"), 1u);

  run.page.restart();
  run.session->restart();
  run.world = &run.session->world();
  run.step();
  run.page.name_site("a4g.example");
  run.step();
  EXPECT_EQ(run.global().web_ads.website_name, "a4g.example");
  EXPECT_EQ(run.count("domain_namea4g.example"), 1u);
}

TEST(WebRouting, OffTheWebNothingReachesAPageAndTheSDKIsHeardOnTheWebOnly) {
  for (BuildKind build : {BuildKind::phone, BuildKind::other}) {
    DataFolder data;
    GameRun run{data.path, "ads", 1, build};
    run.global().play_web_ad();
    run.global().skip_adfun();
    run.global().SaveGame();
    run.wait(11);
    EXPECT_TRUE(run.page.calls().empty());
    EXPECT_FALSE(run.logged("web_name...hollowlodge.games"));
    EXPECT_EQ(run.page.subscriptions(), 0u);
  }
  DataFolder data;
  GameRun web{data.path, "ads", 1, BuildKind::web};
  EXPECT_EQ(web.page.subscriptions(), 1u);  // the scene's GameManager
  web.global().SaveGame();
  EXPECT_EQ(web.page.count("SyncFiles"), 2);  // the start's save and this one
  web.global().skip_adfun();
  EXPECT_EQ(web.page.count("gd_ad_fun"), 1);
}

}  // namespace
}  // namespace lodge::testing
