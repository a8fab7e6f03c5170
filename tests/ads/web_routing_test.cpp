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

  std::string two_byte;  // "é" 300 times
  for (int i = 0; i < 300; ++i) two_byte += "\xc3\xa9";
  const std::string emoji = "\xf0\x9f\x8c\xb2";  // one character of four bytes
  struct Row {
    const char* what;
    std::string in, out;
  };
  const std::vector<Row> rows = {
      {"cut at 253 characters", std::string(1000, 'a'), std::string(253, 'a')},
      {"two-byte letters cut whole", two_byte, two_byte.substr(0, 506)},
      {"a four-byte character counts one", std::string(252, 'a') + emoji + "b",
       std::string(252, 'a') + emoji},
      {"a NUL is dropped, not the end", std::string("lodge\0.example", 14), "lodge.example"},
      {"C1 controls dropped",
       "a\xc2\x85"
       "b\xc2\xa0",
       "ab\xc2\xa0"},
      {"broken and overlong bytes dropped",
       "a\xc3"
       "b\xe0\x80\xaf"
       "c\xed\xa0\x80"
       "d\xff",
       "abcd"},
      {"a character cut short at the end", "ab\xe2\x82", "ab"},
      {"empty", "", ""},
  };
  for (const Row& r : rows) {
    run.global().kiln_call(r.in);
    EXPECT_EQ(run.global().web_ads.website_name, r.out) << r.what;
  }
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
