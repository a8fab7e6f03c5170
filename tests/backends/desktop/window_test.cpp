#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "ads/emp_script.hpp"
#include "app/behaviours.hpp"
#include "app/headless_session.hpp"
#include "backends/desktop/desktop_session.hpp"
#include "desktop_test_support.hpp"
#include "game/global.hpp"

// Last: it brings X11's headers, whose macros (None, Bool) break the ones before it.
// clang-format off
#include <SDL_syswm.h>
// clang-format on

extern char** environ;

namespace lodge::test {
namespace {

// Logs the pointer events its node receives, and the back key on the root.
class ClickLog : public Behaviour {
 public:
  static constexpr const char* type_name = "ClickLog";
  void on_pointer_down() override { world().log().info("down " + node().name()); }
  void on_pointer_up() override { world().log().info("up " + node().name()); }
  void update() override {
    if (world().back_pressed() && !node().parent()) world().log().info("back");
  }
};

bool have_display() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

// Outside Xvfb these tests skip; the Xvfb run of them (LODGE_REQUIRE_DISPLAY) must not.
#define REQUIRE_DISPLAY()                                                        \
  do {                                                                           \
    if (have_display()) break;                                                   \
    const char* r = std::getenv("LODGE_REQUIRE_DISPLAY");                        \
    if (r && *r == '1') FAIL() << "no DISPLAY, though the run asked for one";    \
    GTEST_SKIP() << "no display; the test runs under xvfb-run (see CMakeLists)"; \
  } while (0)

// SDL loads the window system's, GL's and sound's libraries itself and unloads them when it
// stops; the little they never free would then be reported from modules no longer there,
// which the committed leak suppressions (lsan.supp) cannot name. Every library loaded so far
// is therefore kept loaded until the program ends.
void keep_loaded_libraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && *info->dlpi_name)
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

struct WindowTest : ::testing::Test {
  TempFolder data{"lodge-window-test"};
  MemoryLog log;
  BehaviourRegistry registry;
  std::unique_ptr<DesktopSession> session;

  void SetUp() override {
    REQUIRE_DISPLAY();
    register_builtin_behaviours(registry);
    registry.add<ClickLog>();
    DesktopSession::Options o;
    o.data_dir = data.path();
    o.log = &log;
    o.title = "Hollow Lodge window test";
    session = std::make_unique<DesktopSession>(registry, o);
    auto loaded = session->load(scene_path("desktop_window"));
    for (auto& p : loaded.problems) FAIL() << p.text();
    ASSERT_TRUE(session->has_window());
    keep_loaded_libraries();
    // Wider than the view: bars left and right, the view scaled by 1.5 from x = 80.
    SDL_SetWindowSize(session->window(), 640, 300);
    ASSERT_TRUE(frames_until([&] {
      int w, h;
      SDL_GetRendererOutputSize(SDL_GetRenderer(session->window()), &w, &h);
      return w == 640 && h == 300;
    }));
  }

  template <class F>
  bool frames_until(F done, int limit = 300) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      if (!session->frame(World::kFrameSeconds)) return false;
      SDL_Delay(10);
    }
    return done();
  }
  bool logged(const std::string& line) const { return log.contains(line); }
};

std::string find_program(const char* name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin";
  for (std::size_t at = 0; at <= p.size();) {
    std::size_t end = p.find(':', at);
    if (end == std::string::npos) end = p.size();
    std::string candidate = p.substr(at, end - at) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

TEST_F(WindowTest, ClickThroughTheWindowSystemReachesTheNodeUnderItAndTheFrameShowsIt) {
  // The button's centre is reference pixel (80, 100); in the window, (80 * 1.5 + 80, 150).
  const int x = 200, y = 150;
  std::string xdotool = find_program("xdotool");
  if (!xdotool.empty()) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(session->window(), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    std::string id = std::to_string(info.info.x11.window), sx = std::to_string(x),
                sy = std::to_string(y);
    const char* argv[] = {"xdotool",  "mousemove", "--sync", "--window", id.c_str(),
                          sx.c_str(), sy.c_str(),  "click",  "1",        nullptr};
    pid_t pid;
    // The click goes through the X server while the frame loop keeps turning.
    ASSERT_EQ(
        posix_spawn(&pid, xdotool.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    RecordProperty("click", "xdotool");
    EXPECT_TRUE(frames_until([&] { return logged("up Button"); }));
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  } else {
    // No xdotool on this machine: the same click as SDL events, which skips the X server.
    RecordProperty("click", "SDL_PushEvent");
    SDL_WarpMouseInWindow(session->window(), x, y);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x, e.button.y = y;
      e.button.windowID = SDL_GetWindowID(session->window());
      SDL_PushEvent(&e);
    }
    EXPECT_TRUE(frames_until([&] { return logged("up Button"); }));
  }
  EXPECT_TRUE(logged("down Button"));
  EXPECT_FALSE(logged("down Decoy"));
  ASSERT_TRUE(frames_until([&] { return session->world().find("Lit")->active_in_hierarchy(); }));

  Image frame;
  ASSERT_TRUE(session->frame(World::kFrameSeconds, &frame));
  ASSERT_EQ(frame.width, 640);
  // For a person to look at: LODGE_SAVE_FRAME=file.png keeps the frame read back.
  if (const char* file = std::getenv("LODGE_SAVE_FRAME")) {
    EXPECT_TRUE(write_png(frame, file));
  }
  EXPECT_TRUE(near(at(frame, 440, 150), {230, 26, 26, 255}, 12)) << show(at(frame, 440, 150));
  EXPECT_TRUE(near(at(frame, 200, 150), {26, 51, 230, 255}, 12)) << show(at(frame, 200, 150));
  EXPECT_TRUE(near(at(frame, 40, 150), {0, 0, 0, 255}, 0)) << "the bar";
}

TEST_F(WindowTest, KeysTouchAndClosingGoThroughTheFrameLoop) {
  auto push = [&](SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
  };
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  push(key);
  EXPECT_TRUE(frames_until([&] { return logged("back"); }, 5));

  // A finger 18 points left of the button (its left edge is at x 155), in window fractions: a
  // finger reaches that far. SDL's mouse copy of it aims at the decoy and must be ignored.
  SDL_Event f{};
  f.tfinger.fingerId = 7;
  f.tfinger.x = 137.0f / 640, f.tfinger.y = 0.5f;
  SDL_Event copy{};
  copy.type = SDL_MOUSEBUTTONDOWN;
  copy.button.which = SDL_TOUCH_MOUSEID;
  copy.button.button = SDL_BUTTON_LEFT;
  copy.button.x = 320, copy.button.y = 150;
  f.type = SDL_FINGERDOWN;
  push(f);
  push(copy);
  session->frame(World::kFrameSeconds);
  f.type = SDL_FINGERUP;
  push(f);
  EXPECT_TRUE(frames_until([&] { return logged("up Button"); }, 5));
  EXPECT_FALSE(logged("down Decoy"));

  key.key.keysym.sym = SDLK_F11;
  push(key);
  EXPECT_TRUE(frames_until([&] { return session->fullscreen(); }, 50));
  key.key.keysym.sym = SDLK_RETURN;
  key.key.keysym.mod = KMOD_LALT;
  push(key);
  EXPECT_TRUE(frames_until([&] { return !session->fullscreen(); }, 50));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  EXPECT_EQ(session->run(1000), 0u) << "the loop ends at the first frame after the close";
}

// The bundled game keeps a capture of its rooms; the fit of that capture is laid out to leave
// the zoom backdrop at its own size, whatever the window's size.
TEST(BundledWindowTest, TheCaptureKeepsTheZoomBackdropAtItsSize) {
  REQUIRE_DISPLAY();
  TempFolder data{"lodge-window-test"};
  MemoryLog log;
  BehaviourRegistry game;
  register_behaviours(game);
  DesktopSession::Options o;
  o.data_dir = data.path();
  o.log = &log;
  auto session = std::make_unique<DesktopSession>(game, o);
  for (auto& p :
       session->load(std::filesystem::path(LODGE_SOURCE_DIR) / "content/hollow_lodge").problems)
    FAIL() << p.text();
  SDL_SetWindowSize(session->window(), 1000, 700);
  Global& g = *session->world().root().get<Global>();
  session->frame(World::kFrameSeconds);  // every start step
  session->world().root().find("Title")->set_active(false);
  session->world().root().find("Bg1")->set_active(true);
  g.ss_scale = 0.5f;  // anything but what the capture gives
  for (int i = 0; i < 100 && session->capture().read_backs() == 0; ++i)
    session->frame(World::kFrameSeconds);
  ASSERT_GT(session->capture().read_backs(), 0u);
  session->frame(World::kFrameSeconds);
  EXPECT_FLOAT_EQ(g.ss_scale, 1.0f);
  ASSERT_TRUE(session->capture().latest());
  EXPECT_EQ(session->capture().latest()->height, 720);
}

// The phone kit's panels in the window: drawn over the game, answered with the pointer and
// the back key, and keeping the pointer from the game while they are open.
struct PhoneWindowTest : WindowTest {
  void SetUp() override {
    REQUIRE_DISPLAY();
    register_behaviours(registry);
    DesktopSession::Options o;
    o.data_dir = data.path();
    o.log = &log;
    o.build = BuildKind::phone;
    o.title = "Hollow Lodge phone panels test";
    session = std::make_unique<DesktopSession>(registry, o);
    auto loaded = session->load(scene_path("ads"));
    for (auto& p : loaded.problems) FAIL() << p.text();
    ASSERT_TRUE(session->has_window());
    ASSERT_NE(session->kit(), nullptr);
    keep_loaded_libraries();
    for (int i = 0; i < 3; ++i) session->frame(World::kFrameSeconds);
  }
  StandInKit& kit() { return *session->kit(); }
  EMP_Script& emp() { return *session->world().root().get<Global>()->EMP_Script.get(); }
  // A click at a reference point, through the window's own event queue.
  void click(float rx, float ry) {
    Vec2 out = session->letterbox().to_output({rx, ry});
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(out.x), e.button.y = static_cast<int>(out.y);
      e.button.windowID = SDL_GetWindowID(session->window());
      SDL_PushEvent(&e);
      session->frame(World::kFrameSeconds);
    }
  }
  void key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    SDL_PushEvent(&e);
    session->frame(World::kFrameSeconds);
    session->frame(World::kFrameSeconds);
  }
  // The frame as shown, at a reference point; kept for a person to look at when
  // LODGE_SHOTS_DIR names a folder.
  Rgba shown_at(float rx, float ry, const char* name) {
    Image frame;
    EXPECT_TRUE(session->frame(World::kFrameSeconds, &frame));
    if (const char* dir = std::getenv("LODGE_SHOTS_DIR")) {
      EXPECT_TRUE(write_png(frame, std::string(dir) + "/" + name + ".png"));
    }
    Vec2 out = session->letterbox().to_output({rx, ry});
    return at(frame, static_cast<int>(out.x), static_cast<int>(out.y));
  }
};

TEST_F(PhoneWindowTest, ADialogIsDrawnOverTheGameAndAnsweredWithThePointer) {
  emp().ShowRewardedAds();  // no rewarded advert ready: the direct-link dialog
  session->frame(World::kFrameSeconds);
  ASSERT_NE(kit().open_alert(), nullptr);
  EXPECT_TRUE(near(shown_at(640, 300, "phone-need-help"), {245, 242, 235, 255}, 8));
  // Cancel, the second button of the row under the message.
  click(755, 448);
  EXPECT_EQ(kit().open_alert(), nullptr);
  EXPECT_NE(std::find(kit().calls().begin(), kit().calls().end(),
                      "alert \"Need HELP\" closed with button 1"),
            kit().calls().end());
  EXPECT_FALSE(session->world().pointer_held());
}

TEST_F(PhoneWindowTest, TheBackKeyAsksOnceAndAnOpenDialogTakesIt) {
  key(SDLK_ESCAPE);
  ASSERT_NE(kit().open_alert(), nullptr);
  EXPECT_EQ(kit().open_alert()->title, "Exit Game");
  shown_at(640, 300, "phone-exit");
  key(SDLK_ESCAPE);  // dismisses the dialog, as a phone's back key does
  EXPECT_EQ(kit().open_alert(), nullptr);
  EXPECT_EQ(kit().count("dialog"), 1);
  EXPECT_FALSE(kit().quit_requested());
  key(SDLK_ESCAPE);
  click(525, 448);  // Yes
  EXPECT_TRUE(kit().quit_requested());
  EXPECT_FALSE(session->frame(World::kFrameSeconds)) << "the window closes after Yes";
}

TEST_F(PhoneWindowTest, AdvertsBannerAndToastShowAsLabelledPanels) {
  kit().set_ready(StandInKit::Format::interstitial, true);
  kit().set_ready(StandInKit::Format::rewarded, true);
  kit().set_ready(StandInKit::Format::banner, true);
  kit().show_banner(MobileKit::BannerPosition::top_left, MobileKit::BannerSize::standard);
  kit().toast("Please Watch a ad complete to see walkthrough");
  EXPECT_TRUE(near(shown_at(10, 10, "phone-banner-toast"), {250, 214, 90, 255}, 12));
  kit().show_interstitial();
  EXPECT_TRUE(near(shown_at(640, 600, "phone-interstitial"), {24, 28, 44, 255}, 40));
  click(1280 - 90, 55);  // its Close button
  EXPECT_TRUE(kit().panels().empty());
  kit().show_rewarded();
  shown_at(640, 300, "phone-rewarded");
  int completed = 0;
  kit().subscribe_rewarded([&](auto&&...) { ++completed; }, nullptr);
  click(295, 548);  // "Watch to the end", the first of four
  session->frame(World::kFrameSeconds);
  EXPECT_EQ(completed, 1);
  kit().request_rating();
  shown_at(640, 300, "phone-rating");
  click(640, 448);  // Done
  EXPECT_TRUE(kit().panels().empty());
}

// The kit's control panel plays the advert network: the player makes formats ready and
// chooses how rewarded adverts end, by pointer, and the game's next advert follows it.
TEST_F(PhoneWindowTest, TheControlPanelMakesAdvertsReadyAndChoosesHowRewardedOnesEnd) {
  KitOverlay& overlay = *session->kit_overlay();
  auto press = [&](const char* label) {
    auto at = overlay.button_at(label);
    ASSERT_TRUE(at) << label;
    click(at->x, at->y);
  };
  kit().show_banner(MobileKit::BannerPosition::top_left, MobileKit::BannerSize::standard);
  EXPECT_FALSE(near(shown_at(10, 10, "phone-no-banner-ready"), {250, 214, 90, 255}, 12))
      << "a banner that is not ready shows nothing";
  press("Kit");
  ASSERT_TRUE(overlay.controls_open());
  press("interstitial ready");
  press("banner ready");
  press("rewarded ready");
  press("ends skipped");
  shown_at(640, 300, "phone-kit-controls");
  EXPECT_TRUE(kit().ready(StandInKit::Format::interstitial));
  EXPECT_TRUE(kit().ready(StandInKit::Format::rewarded));
  EXPECT_EQ(kit().rewarded_end(), StandInKit::RewardedEnd::skipped);
  press("Done");
  EXPECT_FALSE(overlay.controls_open());
  EXPECT_TRUE(near(shown_at(10, 10, "phone-banner-ready"), {250, 214, 90, 255}, 12));

  // A rewarded advert plays its moment and ends as chosen, by itself.
  int completed = 0, skipped = 0;
  kit().subscribe_rewarded([&](auto&&...) { ++completed; }, [&](auto&&...) { ++skipped; });
  kit().show_rewarded();
  for (int i = 0; i < 60 * 2; ++i) session->frame(World::kFrameSeconds);
  EXPECT_FALSE(kit().panels().empty()) << "it plays for " << KitOverlay::kRewardedSeconds << " s";
  for (int i = 0; i < 60 * 2; ++i) session->frame(World::kFrameSeconds);
  EXPECT_TRUE(kit().panels().empty());
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(completed, 0);
  // One chosen to fail ends at once, with no word to the game.
  press("Kit");
  press("ends failed");
  key(SDLK_F2);
  EXPECT_FALSE(overlay.controls_open());
  kit().show_rewarded();
  session->frame(World::kFrameSeconds);
  EXPECT_TRUE(kit().panels().empty());
  EXPECT_EQ(skipped + completed, 1);
}

}  // namespace
}  // namespace lodge::test
