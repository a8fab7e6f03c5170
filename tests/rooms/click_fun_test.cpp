#include "rooms/click_fun.hpp"

#include <gtest/gtest.h>

#include "game/game_harness.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::GameRun;

// A run of the buttons scene past the title, standing in Bg1.
struct Buttons : GameRun {
  explicit Buttons(const DataFolder& d, BuildKind build = BuildKind::other)
      : GameRun(d.path, "buttons", 1, build) {
    tap("Title/Play_Page/NewGame");
    tap("Title/inst/Play");
    frames(1);
  }
  Click_fun::Shared& latch() { return world->shared<Click_fun::Shared>(); }
  std::size_t errors() const {
    std::size_t n = 0;
    for (auto& l : log.lines()) n += l.level == LogLevel::error;
    return n;
  }
  void show(const std::string& path, bool on) { node(path)->set_active(on); }

  // Puts the views as an opened zoom view leaves them.
  void open_zoom(int n) {
    Global& g = global();
    g.current_zoom = n;
    g.zoom = true;
    for (const char* p : {"Menu", "inventory/left_arw", "inventory/right_arw"}) show(p, false);
    show("Bg" + std::to_string(g.current_bg), false);
    show("zoom_container/bg", true);
    show("zoom_container/zoom" + std::to_string(n), true);
    frames(1);  // the controller shows the close button
  }
  // Puts the views as an inventory object with an inner view leaves them.
  void open_inner(int k, Node& picture) {
    Global& g = global();
    g.current_inner_num = k;
    picture.set_active(false);
    g.inner_open = true;
    g.current_inner_box = &picture;
    show("Menu", false);
    if (g.current_zoom != 0) show("zoom_container/zoom" + std::to_string(g.current_zoom), false);
    show("Bg" + std::to_string(g.current_bg), false);
    show("inventory/left_arw", false);
    show("inventory/right_arw", false);
    for (std::string p :
         {std::string("zoom_close"), std::string("ibg"), "inner" + std::to_string(k)})
      show("zoom_container/" + p, true);
    frames(1);
  }
  Node& strip_picture() { return *node("inventory/Boxes")->child(0)->child("0"); }
};

TEST(Buttons, AReleaseSavesAndHoldsEveryButtonForPointTwoSeconds) {
  DataFolder data;
  Buttons run(data);
  Global& g = run.global();
  Node* info = run.node("inventory/info");
  int saves = run.storage.writes;

  run.press("inventory/info");
  EXPECT_TRUE(run.active("inventory/info/glow"));
  EXPECT_TRUE(run.logged("click_funTrue"));
  run.wait(0.1f);
  EXPECT_EQ(info->local_scale(), (Vec3{0.9f, 0.9f, 1}));

  // A button that does nothing else still closes the gate and saves.
  run.release("inventory/info");
  EXPECT_FALSE(run.active("inventory/info/glow"));
  EXPECT_FALSE(g.mouse_enabled);
  EXPECT_EQ(run.storage.writes, saves + 1);
  run.wait(0.1f);
  EXPECT_EQ(info->local_scale(), (Vec3{1, 1, 1}));

  // 0.2 s after the release less one frame: a press on another button only lights it.
  run.frames(5);
  run.press("inventory/sound");
  EXPECT_TRUE(run.active("inventory/sound/glow"));
  run.frames(6);
  EXPECT_EQ(run.node("inventory/sound")->local_scale(), (Vec3{1.5f, 1.5f, 1}));
  EXPECT_TRUE(g.mouse_enabled);
  run.release("inventory/sound");  // the latch was never taken: nothing
  EXPECT_FALSE(run.active("inventory/sound/glow"));
  EXPECT_FALSE(run.active("inventory/sound/off"));
  EXPECT_EQ(run.storage.writes, saves + 1);
}

TEST(Buttons, TheGateOpensExactlyPointTwoSecondsAfterARelease) {
  DataFolder data;
  Buttons run(data);
  run.tap("inventory/info");
  run.frames(11);
  run.tap("inventory/sound");  // its press comes in the frame before the gate opens
  EXPECT_FALSE(run.active("inventory/sound/off"));
  run.wait(0.2f);
  run.tap("inventory/info");
  run.frames(12);
  run.tap("inventory/sound");  // the first frame with the gate open
  EXPECT_TRUE(run.active("inventory/sound/off"));
}

TEST(Buttons, WithTheMenuOpenAPressOnlyLightsTheButton) {
  DataFolder data;
  Buttons run(data);
  Global& g = run.global();
  g.menu_open = true;
  int saves = run.storage.writes;
  run.press("inventory/sound");
  EXPECT_TRUE(run.active("inventory/sound/glow"));
  run.wait(0.1f);
  EXPECT_EQ(run.node("inventory/sound")->local_scale(), (Vec3{1.5f, 1.5f, 1}));
  run.release("inventory/sound");
  EXPECT_FALSE(run.active("inventory/sound/glow"));
  EXPECT_FALSE(run.active("inventory/sound/off"));
  EXPECT_TRUE(g.mouse_enabled);
  EXPECT_EQ(run.latch().clk_enable, 0);
  EXPECT_EQ(run.storage.writes, saves);
  EXPECT_FALSE(run.logged("click_funTrue"));
}

TEST(Buttons, AReleaseWhileTheGateIsClosedLeavesTheLatchForTheNextRelease) {
  DataFolder data;
  Buttons run(data);
  Global& g = run.global();
  run.press("inventory/info");
  g.mouse_enabled = false;  // some other action holds the pointer
  run.release("inventory/info");
  EXPECT_EQ(run.latch().clk_enable, 1);
  run.wait(0.1f);
  // The shrunk button gets its size back even though its release was refused.
  EXPECT_EQ(run.node("inventory/info")->local_scale(), (Vec3{1, 1, 1}));

  g.mouse_enabled = true;
  run.press("inventory/sound");
  EXPECT_TRUE(run.active("inventory/sound/glow"));
  EXPECT_TRUE(run.logged("click_funTrue"));
  run.wait(0.1f);
  run.release("inventory/sound");
  // Dispatched as the sound button, and not resized to the other button's scale.
  EXPECT_TRUE(run.active("inventory/sound/off"));
  EXPECT_FALSE(g.mouse_enabled);
  run.wait(0.1f);
  EXPECT_EQ(run.node("inventory/sound")->local_scale(), (Vec3{1.5f, 1.5f, 1}));
}

TEST(Buttons, SoundPausesAllOutputAndASecondPressResumesIt) {
  DataFolder data;
  Buttons run(data);
  std::size_t clicks = run.audio.plays("click");
  run.tap("inventory/sound");
  EXPECT_TRUE(run.audio.paused());
  EXPECT_TRUE(run.active("inventory/sound/off"));
  run.wait(0.2f);
  run.tap("inventory/sound");
  EXPECT_FALSE(run.audio.paused());
  EXPECT_FALSE(run.active("inventory/sound/off"));
  EXPECT_TRUE(run.global().vfx_sound);
  EXPECT_EQ(run.audio.plays("click"), clicks);
}

TEST(Buttons, TheScrollButtonsStepTheStrip) {
  DataFolder data;
  {
    GameRun first(data.path, "buttons");
    first.global().inv_arr = {0, 0, 0, 0, 1, 2, 3, 4};
    first.global().SaveGame();
  }
  GameRun run(data.path, "buttons");
  run.tap("Title/Play_Page/Resume");
  run.frames(1);
  Node* strip = run.node("inventory/Boxes");
  float y0 = strip->local_position().y;
  run.tap("inventory/i_btn/ipanel_down");
  EXPECT_EQ(run.audio.plays("click"), 1u);
  run.wait(0.7f);
  EXPECT_NEAR(strip->local_position().y, y0 + 1.21f, 1e-4);
  EXPECT_EQ(run.node("inventory/i_btn/ipanel_down")->local_scale(), (Vec3{1, 1, 1}));
  run.tap("inventory/i_btn/ipanel_up");
  EXPECT_EQ(run.audio.plays("click"), 2u);
  run.wait(0.7f);
  EXPECT_NEAR(strip->local_position().y, y0, 1e-4);
}

TEST(Buttons, CloseShutsTheZoomViewAndBringsTheRoomBack) {
  DataFolder data;
  Buttons run(data);
  Global& g = run.global();
  run.open_zoom(1);
  ASSERT_TRUE(run.active("zoom_container/zoom_close"));
  run.tap("zoom_container/zoom_close");
  EXPECT_TRUE(run.logged("zoom_closeTrue"));
  EXPECT_EQ(run.audio.plays("click"), 1u);
  EXPECT_FALSE(g.zoom);
  for (const char* p : {"Menu", "Bg1", "inventory/right_arw"}) EXPECT_TRUE(run.active(p)) << p;
  for (const char* p : {"bg", "zoom_close", "zoom1", "ibg"})
    EXPECT_FALSE(run.active(std::string("zoom_container/") + p)) << p;
  EXPECT_EQ(run.errors(), 0u);
}

TEST(Buttons, AnInnerViewOverAZoomViewClosesBackToThatZoomView) {
  DataFolder data;
  Buttons run(data);
  Global& g = run.global();
  run.open_zoom(1);
  Node& picture = run.strip_picture();
  run.open_inner(1, picture);
  ASSERT_FALSE(run.active("zoom_container/zoom1"));
  run.tap("zoom_container/zoom_close");
  EXPECT_FALSE(g.inner_open);
  EXPECT_TRUE(g.zoom);
  EXPECT_TRUE(picture.active_in_hierarchy());
  EXPECT_TRUE(run.active("zoom_container/zoom1"));
  EXPECT_TRUE(run.active("zoom_container/bg"));
  EXPECT_FALSE(run.active("zoom_container/inner1"));
  EXPECT_FALSE(run.active("zoom_container/ibg"));
  for (const char* p : {"Menu", "Bg1", "inventory/right_arw"}) EXPECT_FALSE(run.active(p)) << p;
  // The zoom view is still open behind its close button; a second close leaves it.
  run.wait(0.2f);
  ASSERT_TRUE(run.active("zoom_container/zoom_close"));
  run.tap("zoom_container/zoom_close");
  EXPECT_FALSE(g.zoom);
  EXPECT_TRUE(run.active("Bg1"));
  EXPECT_FALSE(run.active("zoom_container/zoom1"));
  EXPECT_EQ(run.errors(), 0u);
}

TEST(Buttons, AnInnerViewOverTheRoomClosesBackToTheRoom) {
  DataFolder data;
  Buttons run(data);
  Global& g = run.global();
  Node& picture = run.strip_picture();
  run.open_inner(1, picture);
  run.tap("zoom_container/zoom_close");
  EXPECT_TRUE(run.logged("zoom_closeFalse"));
  EXPECT_FALSE(g.inner_open);
  EXPECT_TRUE(picture.active_in_hierarchy());
  for (const char* p : {"Menu", "Bg1", "inventory/right_arw"}) EXPECT_TRUE(run.active(p)) << p;
  for (const char* p : {"bg", "zoom_close", "zoom1", "ibg", "inner1"})
    EXPECT_FALSE(run.active(std::string("zoom_container/") + p)) << p;
  EXPECT_EQ(run.errors(), 0u);
}

TEST(Buttons, AViewMissingFromTheSceneStopsTheCloseButNotTheGame) {
  DataFolder data;
  Buttons run(data);
  Global& g = run.global();
  run.open_zoom(1);
  run.world->destroy(*run.node("zoom_container/ibg"));
  run.frames(1);
  int saves = run.storage.writes;
  run.tap("zoom_container/zoom_close");
  EXPECT_EQ(run.errors(), 1u);
  EXPECT_TRUE(run.logged("scene: no node \"ibg\" under zoom_container"));
  // Nothing half switched: the view is still open as it was.
  EXPECT_TRUE(g.zoom);
  EXPECT_TRUE(run.active("zoom_container/zoom1"));
  EXPECT_FALSE(run.active("Menu"));
  EXPECT_EQ(run.storage.writes, saves + 1);
  run.wait(0.2f);
  EXPECT_TRUE(g.mouse_enabled);
  EXPECT_EQ(run.latch().clk_enable, 0);
}

struct LinkCase {
  BuildKind build;
  const char* button;
  const char* address;
};

TEST(Buttons, TheLinksOpenTheirAddressOnEveryBuildThatShowsThem) {
  for (LinkCase c :
       {LinkCase{BuildKind::web, "Web_logo", "https://hollowlodge.games/"},
        LinkCase{BuildKind::other, "Web_logo", "https://hollowlodge.games/"},
        LinkCase{BuildKind::web, "Android_link", "https://store.hollowlodge.games/app/lodge"},
        LinkCase{BuildKind::other, "Android_link", "https://store.hollowlodge.games/app/lodge"}}) {
    SCOPED_TRACE(c.button);
    DataFolder data;
    Buttons run(data, c.build);
    std::size_t clicks = run.audio.plays("click");
    run.tap(std::string("inventory/") + c.button);
    ASSERT_EQ(run.opener.requests().size(), 1u);
    EXPECT_EQ(run.opener.requests()[0].url, c.address);
    EXPECT_TRUE(run.opener.requests()[0].accepted);
    EXPECT_EQ(run.audio.plays("click"), clicks);
  }
}

TEST(Buttons, AnAddressThatIsNotAPlainWebAddressIsNeverOpened) {
  for (const char* bad :
       {"javascript:alert(1)", "https://x.example/');alert('1", "file:///etc/passwd", ""}) {
    SCOPED_TRACE(bad);
    DataFolder data;
    Buttons run(data, BuildKind::web);
    run.global().android = bad;
    run.tap("inventory/Android_link");
    EXPECT_TRUE(run.opener.requests().empty());
    EXPECT_EQ(run.errors(), 1u);
    run.wait(0.2f);
    EXPECT_TRUE(run.global().mouse_enabled);
  }
}

struct WalkthroughCase {
  BuildKind build;
  const char* site;
  const char* logged;  // null: nothing of the walkthrough is logged
  bool opens;
};

TEST(Buttons, TheWalkthroughDependsOnTheBuildAndTheHostingSite) {
  const char* ad = "kiln_new_v1....ad_controller_v8";  // the first line of every advert request
  for (WalkthroughCase c :
       {WalkthroughCase{BuildKind::web, "hollowlodge.games", "mvt_www", true},
        WalkthroughCase{BuildKind::web, "www.hollowlodge.games", "mvt_www", true},
        WalkthroughCase{BuildKind::web, "games.example", "w_ad_calling", true},
        WalkthroughCase{BuildKind::phone, "hollowlodge.games", nullptr, false},
        WalkthroughCase{BuildKind::other, "hollowlodge.games", nullptr, false}}) {
    SCOPED_TRACE(c.site);
    DataFolder data;
    Buttons run(data, c.build);
    run.global().web_ads.website_name = c.site;
    std::size_t ads = run.count(ad);
    std::size_t lines = run.log.lines().size();
    run.tap("inventory/Walkthrough");
    if (c.logged) {
      EXPECT_EQ(run.count(c.logged), 1u);
    }
    EXPECT_EQ(run.count(ad) - ads, c.build == BuildKind::web ? 1u : 0u);
    // The phone's offer is a dialog of the kit (with no advert ready, the direct-link one).
    run.step();
    EXPECT_EQ(run.kit.count("dialog"), c.build == BuildKind::phone ? 1 : 0);
    if (!c.logged) {
      EXPECT_EQ(run.log.lines().size(), lines + 1);  // only "click_funTrue"
    }
    ASSERT_EQ(run.opener.requests().size(), c.opens ? 1u : 0u);
    if (c.opens) {
      EXPECT_EQ(run.opener.requests()[0].url, "https://hollowlodge.games/walkthrough");
    }
    EXPECT_EQ(run.audio.plays("click"), 0u);
  }
}

TEST(Buttons, ShareClicksAndAsksTheAdvertLayerOnThePhoneOnly) {
  for (BuildKind build : {BuildKind::phone, BuildKind::web, BuildKind::other}) {
    DataFolder data;
    Buttons run(data, build);
    run.tap("inventory/share");
    EXPECT_EQ(run.audio.plays("click"), 1u);
    ASSERT_EQ(run.kit.count("share"), build == BuildKind::phone ? 1 : 0);
    if (build == BuildKind::phone) {
      EXPECT_EQ(run.kit.last_share(),
                "https://play.google.com/store/apps/details?id=games.hollowlodge.lodge");
    }
  }
}

// Stands in for a number lock: records the buttons it is handed.
class RecordingLock : public Behaviour, public Click_fun::Receiver {
 public:
  static constexpr const char* type_name = "RecordingLock";
  std::vector<std::string> pressed;
  void click_fun(Node& button) override { pressed.push_back(button.name()); }
};

TEST(Buttons, ALockButtonIsHandedToItsLockWithoutThePressLook) {
  DataFolder data;
  Buttons run(data);
  const BehaviourType& type = run.registry.add<RecordingLock>();
  auto& lock =
      static_cast<RecordingLock&>(run.node("zoom_container/zoom1/lock")->add_behaviour(type));
  run.open_zoom(1);
  Global& g = run.global();
  int saves = run.storage.writes;
  run.press("zoom_container/zoom1/lock/b2");
  run.wait(0.1f);
  EXPECT_EQ(run.node("zoom_container/zoom1/lock/b2")->local_scale(), (Vec3{1, 1, 1}));
  run.release("zoom_container/zoom1/lock/b2");
  EXPECT_EQ(lock.pressed, std::vector<std::string>{"b2"});
  EXPECT_FALSE(g.mouse_enabled);
  EXPECT_EQ(run.storage.writes, saves + 1);
  run.wait(0.2f);
  EXPECT_TRUE(g.mouse_enabled);
  run.tap("zoom_container/zoom1/lock/b1");
  EXPECT_EQ(lock.pressed, (std::vector<std::string>{"b2", "b1"}));
}

}  // namespace
}  // namespace lodge
