#include "ads/emp_script.hpp"

#include <gtest/gtest.h>

#include "game/game_harness.hpp"

namespace lodge::testing {
namespace {

struct Phone : ::testing::Test {
  DataFolder data;
  GameRun run{data.path, "ads", 1, BuildKind::phone};
  EMP_Script& emp() { return *run.global().EMP_Script.get(); }
};

TEST_F(Phone, TheRunsInterstitialShowsOnceHoweverOftenTheTitleIsLeftWithinItsWait) {
  run.kit.set_ready(StandInKit::Format::interstitial, true);
  ASSERT_TRUE(run.active("Title"));
  // Play, Resume and Play again within 5 s of the first, the title still up each time.
  emp().ShowBannerAds();
  run.wait(1);
  emp().ShowBannerAds();
  run.wait(1);
  emp().ShowBannerAds();
  run.wait(3.1f);
  EXPECT_EQ(run.kit.count("interstitial"), 1);
  EXPECT_EQ(run.kit.count("banner"), 3);
  run.wait(3);
  EXPECT_EQ(run.kit.count("interstitial"), 1);
  EXPECT_FALSE(run.active("Ad_Loader"));
}

TEST_F(Phone, NoInterstitialIsScheduledOnceTheTitleIsGone) {
  run.kit.set_ready(StandInKit::Format::interstitial, true);
  run.node("Title")->set_active(false);
  emp().ShowBannerAds();
  EXPECT_FALSE(run.active("Ad_Loader"));
  run.wait(6);
  EXPECT_EQ(run.kit.count("interstitial"), 0);
  EXPECT_EQ(run.kit.count("banner"), 1);
}

TEST_F(Phone, TheKitIsInitialisedOnceAndTheRewardedHandlersFollowTheController) {
  EXPECT_TRUE(run.kit.initialized());
  EXPECT_EQ(std::count(run.kit.calls().begin(), run.kit.calls().end(), "initialize"), 1);
  run.kit.set_ready(StandInKit::Format::rewarded, true);
  // With the controller's node off, a completed advert reaches no handler.
  run.global().node().set_active(false);
  run.kit.show_rewarded();
  run.step();
  EXPECT_TRUE(run.opener.requests().empty());
  run.global().node().set_active(true);
  run.kit.show_rewarded();
  run.step();
  ASSERT_EQ(run.opener.requests().size(), 1u);
  EXPECT_EQ(run.opener.requests()[0].url, "https://hollowlodge.games/walkthrough/video");
}

TEST_F(Phone, ARewardedAdvertIsReadyOnceLoadedUnlessLoadingFails) {
  emp().RV_Load();
  run.wait(0.9f);
  EXPECT_FALSE(run.kit.rewarded_ready());
  run.wait(0.2f);
  EXPECT_TRUE(run.kit.rewarded_ready());
  run.kit.set_ready(StandInKit::Format::rewarded, false);
  run.kit.set_load_fails(true);
  emp().RV_Load();
  run.wait(1.5f);
  EXPECT_FALSE(run.kit.rewarded_ready());
  EXPECT_EQ(run.kit.count("load"), 2);
  // An interstitial asked for directly shows only when one is ready.
  emp().ShowInterestialAds();
  run.step();
  EXPECT_EQ(run.kit.count("interstitial"), 0);
  run.kit.set_ready(StandInKit::Format::interstitial, true);
  emp().ShowInterestialAds();
  EXPECT_EQ(run.kit.count("interstitial"), 1);
}

TEST(OffThePhone, TheAdvertStepsAskNothing) {
  for (BuildKind build : {BuildKind::web, BuildKind::other}) {
    DataFolder data;
    GameRun run{data.path, "ads", 1, build};
    auto& emp = *run.global().EMP_Script.get();
    emp.ShowBannerAds();
    emp.ShowRewardedAds();
    emp.Share_Game();
    emp.Quit_fun();
    emp.final_app_ita();
    run.wait(4);
    EXPECT_TRUE(run.kit.calls().empty());
    EXPECT_FALSE(run.active("Ad_Loader"));
  }
}

}  // namespace
}  // namespace lodge::testing
