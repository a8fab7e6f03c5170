#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/behaviours.hpp"
#include "app/headless_session.hpp"
#include "app/screenshot_commands.hpp"
#include "app/script_runner.hpp"
#include "app/standard_commands.hpp"
#include "backends/desktop/frame_capture.hpp"
#include "backends/desktop/offscreen.hpp"
#include "desktop_test_support.hpp"

namespace lodge::test {
namespace {

namespace fs = std::filesystem;

// The fixture scene is 320x200 pixels with 100 pixels per world unit around (0, 0).
constexpr int kFrames = 20;
SDL_Point pixel_of(float x, float y) {
  return {static_cast<int>((x + 1.6f) * 100), static_cast<int>((1 - y) * 100)};
}

Image render_fixture(int width = 320, int height = 200) {
  SceneWorld w(scene_path("desktop_render"));
  for (int i = 0; i < kFrames; ++i) w.world->step();
  OffscreenCanvas canvas(width, height, nullptr, &w.log);
  EXPECT_TRUE(canvas.ok()) << canvas.error();
  canvas.draw(*w.world);
  for (auto& l : w.log.lines()) ADD_FAILURE() << "unexpected log line: " << l.text;
  return canvas.pixels().value_or(Image{});
}

// How far a picture is from the reference: pixels whose channels differ by more than
// `tolerance`. Text edges may differ by a shade between FreeType versions; shapes may not.
int pixels_off(const Image& got, const Image& want, int tolerance) {
  int off = 0;
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x)
      if (!near(at(got, x, y), at(want, x, y), tolerance)) ++off;
  return off;
}

void expect_matches_reference(const Image& got) {
  fs::path ref = scene_path("desktop_render") / "expected.png";
  if (const char* u = std::getenv("LODGE_UPDATE_REFERENCE"); u && *u == '1') {
    ASSERT_TRUE(write_png(got, ref));
    GTEST_SKIP() << "wrote " << ref << "; look at it before committing it";
  }
  auto want = load_image_file(ref);
  ASSERT_TRUE(want) << "no reference picture at " << ref;
  ASSERT_EQ(got.width, want->width);
  ASSERT_EQ(got.height, want->height);
  int off = pixels_off(got, *want, 12);
  if (off > want->width * want->height / 400) {
    fs::path out = fs::temp_directory_path() / "lodge-render-actual.png";
    write_png(got, out);
    FAIL() << off << " pixels differ from " << ref << "; the picture drawn is at " << out;
  }
}

TEST(RenderReference, FixtureSceneMatchesTheReferencePicture) {
  expect_matches_reference(render_fixture());
}

// The screenshot script command draws the same picture as the renderer does directly.
TEST(RenderReference, ScreenshotCommandWritesTheSamePicture) {
  TempFolder data("lodge-shot-test");
  BehaviourRegistry registry;
  register_builtin_behaviours(registry);
  HeadlessSession::Options o;
  o.data_dir = data.path();
  HeadlessSession session(registry, o);
  ASSERT_TRUE(session.load(scene_path("desktop_render")).ok());
  ScriptCommands commands;
  register_standard_commands(commands);
  register_screenshot_commands(commands);
  fs::path file = data.path() / "shot.png";
  // The run's first frame and these make the same number of frames as render_fixture.
  Script s = parse_script("frames " + std::to_string(kFrames - 1) + "\nscreenshot " +
                              quote(file.string()) + "\nscreenshot " +
                              quote((data.path() / "no/such/dir/x.png").string()) + "\n",
                          "shot.lodge", commands);
  ASSERT_TRUE(s.ok());
  std::ostringstream report;
  ScriptOutcome outcome = ScriptRunner(session, report).run(s);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.stopped_at, 3);
  EXPECT_NE(report.str().find("screenshot: cannot write"), std::string::npos) << report.str();
  auto img = load_image_file(file);
  ASSERT_TRUE(img);
  expect_matches_reference(*img);
}

// Each point shows one rule of drawing; a colour elsewhere names the rule that broke.
TEST(Render, EachRuleShowsAtItsPoint) {
  Image img = render_fixture();
  struct Case {
    const char* rule;
    float x, y;
    Rgba colour;
  };
  const Rgba back{38, 38, 51, 255}, red{230, 26, 26, 255}, green{26, 204, 51, 255};
  const Case cases[] = {
      {"a higher sorting order covers a lower one, whatever the tree order", -1.15f, 0.45f, green},
      {"the highest sorting order is on top", -0.95f, 0.25f, red},
      {"at equal order the nearer (lower z) is on top, though earlier in the tree",
       -0.2f,
       0.7f,
       {204, 26, 204, 255}},
      {"a sprite in the mask's range shows inside the mask", 0.5f, 0.55f, {255, 128, 26, 255}},
      {"and not outside it", 1.03f, 0.5f, back},
      {"a sprite outside the mask's range is whole", -0.4f, 0.15f, {230, 230, 51, 255}},
      {"a picture's first row is its top: top-left is red", 0.2f, -0.4f, {220, 40, 40, 255}},
      {"bottom-right is yellow", 0.4f, -0.7f, {240, 210, 40, 255}},
      {"a negative x scale mirrors: top-left is green", 0.7f, -0.4f, {40, 200, 60, 255}},
      {"a turn about y squashes the width by its cosine", 1.45f, -0.55f, back},
      {"and keeps the picture the right way round", 1.35f, -0.4f, {40, 200, 60, 255}},
      {"a turn about z of 45 degrees is anticlockwise: red comes left",
       1.123f,
       0.585f,
       {220, 40, 40, 255}},
      {"and green comes to the top", 1.265f, 0.727f, {40, 200, 60, 255}},
      {"alpha blends the picture over what is behind", -0.3f, -0.1f, {144, 89, 40, 255}},
  };
  for (const Case& c : cases) {
    SDL_Point p = pixel_of(c.x, c.y);
    Rgba got = at(img, p.x, p.y);
    EXPECT_TRUE(near(got, c.colour, 10)) << c.rule << ": at (" << c.x << ", " << c.y << ") found "
                                         << show(got) << ", wanted " << show(c.colour);
  }
  // Text and particles: their pixels are there, in their colours, where they should be.
  auto count = [&](float x0, float y0, float x1, float y1, Rgba colour) {
    int n = 0;
    SDL_Point a = pixel_of(x0, y1), b = pixel_of(x1, y0);
    for (int y = a.y; y < b.y; ++y)
      for (int x = a.x; x < b.x; ++x) n += near(at(img, x, y), colour, 30);
    return n;
  };
  EXPECT_GT(count(-1.3f, -0.7f, -0.4f, -0.4f, {255, 255, 153, 255}), 100) << "the text field";
  EXPECT_GT(count(-0.6f, -1.0f, 0.2f, -0.4f, {255, 230, 77, 255}), 12) << "the particles";
}

TEST(Render, LetterboxFitsTheViewWholeAndCentresIt) {
  struct Case {
    int out_w, out_h;
    float scale, x, y;
  };
  const Case cases[] = {
      {320, 200, 1, 0, 0}, {640, 400, 2, 0, 0}, {640, 300, 1.5f, 80, 0}, {320, 400, 1, 0, 100}};
  for (const Case& c : cases) {
    Letterbox b = Letterbox::fit(320, 200, c.out_w, c.out_h);
    EXPECT_FLOAT_EQ(b.scale, c.scale) << c.out_w << "x" << c.out_h;
    EXPECT_FLOAT_EQ(b.x, c.x) << c.out_w << "x" << c.out_h;
    EXPECT_FLOAT_EQ(b.y, c.y) << c.out_w << "x" << c.out_h;
    Vec2 corner = b.to_reference({b.x + 320 * b.scale, b.y + 200 * b.scale});
    EXPECT_NEAR(corner.x, 320, 1e-3);
    EXPECT_NEAR(corner.y, 200, 1e-3);
  }

  // Drawn into a wider output, the bars are black and the view is the same picture scaled.
  Image wide = render_fixture(640, 300);
  Image plain = render_fixture();
  EXPECT_TRUE(near(at(wide, 40, 150), {0, 0, 0, 255}, 0));
  EXPECT_TRUE(near(at(wide, 600, 10), {0, 0, 0, 255}, 0));
  for (auto [x, y] : {SDL_Point{70, 75}, SDL_Point{210, 145}, SDL_Point{150, 60}}) {
    Rgba scaled = at(wide, 80 + x * 3 / 2, y * 3 / 2);
    EXPECT_TRUE(near(scaled, at(plain, x, y), 10)) << x << "," << y << ": " << show(scaled);
  }
}

// A picture blown up far past the view is cut to what shows; mirrored too.
TEST(Render, HugelyScaledPicturesShowTheirMiddleTheRightWayRound) {
  struct Case {
    float scale_x;
    Rgba top_left, top_right, bottom_left, bottom_right;
  };
  const Rgba red{220, 40, 40, 255}, green{40, 200, 60, 255}, blue{40, 80, 220, 255},
      yellow{240, 210, 40, 255};
  for (const Case& c : {Case{60, red, green, blue, yellow}, Case{-60, green, red, yellow, blue}}) {
    SceneWorld w(scene_path("desktop_render"));
    Node& big = *w.world->find("Card");
    big.set_local_position({0.8f, -0.1f, 0});
    big.set_local_scale({c.scale_x, 60, 1});
    big.sprite()->sorting_order = 1000;
    w.world->step();
    OffscreenCanvas canvas(320, 200);
    canvas.draw(*w.world);
    Image img = *canvas.pixels();
    // The card's middle is at pixel (240, 110), off the view's, so what shows of it is not its
    // middle: its quadrants are 1200 x 1800 pixels.
    const std::pair<SDL_Point, Rgba> probes[] = {{{200, 50}, c.top_left},
                                                 {{280, 50}, c.top_right},
                                                 {{200, 190}, c.bottom_left},
                                                 {{280, 190}, c.bottom_right}};
    for (auto& [p, want] : probes)
      EXPECT_TRUE(near(at(img, p.x, p.y), want, 10))
          << "scale " << c.scale_x << " at " << p.x << "," << p.y << ": "
          << show(at(img, p.x, p.y));
  }
}

// Every text of the bundled game that sits on a panel stays inside it, lines wrapped as drawn,
// whatever the window's size.
TEST(Render, TheBundledGamesTextsStayInsideTheirPanels) {
  BehaviourRegistry registry;
  register_behaviours(registry);
  TempFolder data("lodge-text-test");
  HeadlessSession::Options o;
  o.data_dir = data.path();
  HeadlessSession session(registry, o);
  auto loaded = session.load(fs::path(LODGE_SOURCE_DIR) / "content/hollow_lodge");
  ASSERT_TRUE(loaded.ok());
  session.step();  // every start step: the instructions are in their text now
  World& w = session.world();
  int checked = 0;
  // Named, not bound: clang 14 cannot capture a structured binding in the lambda below.
  for (std::pair<int, int> out :
       {std::pair{1280, 720}, std::pair{853, 480}, std::pair{1920, 1080}, std::pair{1000, 800}}) {
    const int ow = out.first, oh = out.second;
    OffscreenCanvas canvas(ow, oh, nullptr, &w.log());
    w.root().visit([&](Node& n) {
      Node* panel = n.parent() ? n.parent()->child("panel") : nullptr;
      if (!n.text() || n.text()->text.empty() || !panel || !panel->collider()) return;
      auto extent = canvas.renderer().text_extent(w, n);
      ASSERT_TRUE(extent) << n.path();
      float text_w = extent->x * std::fabs(n.world_matrix().a);
      float panel_w = panel->collider()->size.x * std::fabs(panel->world_matrix().a);
      EXPECT_LE(text_w, panel_w * 0.96f) << n.path() << " at " << ow << "x" << oh << " is "
                                         << text_w << " wide, its panel " << panel_w;
      ++checked;
    });
  }
  EXPECT_GE(checked, 4) << "the instructions, at every size";
}

// On the software renderer a scaled or turned picture is drawn from a copy stretched (and
// turned) once per whole-pixel size and quarter degree: the same frame again reuses it, and
// copies not drawn for a second go.
TEST(Render, ScaledAndTurnedPicturesDrawFromKeptCopies) {
  const Rgba red{220, 40, 40, 255}, green{40, 200, 60, 255}, blue{40, 80, 220, 255},
      yellow{240, 210, 40, 255};
  SceneWorld w(scene_path("desktop_render"));
  Node& card = *w.world->find("Card");
  card.set_local_position({0, 0, 0});
  card.set_local_scale({1.5f, 1.5f, 1});
  card.sprite()->sorting_order = 1000;
  w.world->step();
  OffscreenCanvas canvas(320, 200);
  canvas.draw(*w.world);
  Image first = *canvas.pixels();
  std::size_t kept = canvas.renderer().scaled_copies();
  ASSERT_GT(kept, 0u);
  canvas.draw(*w.world);
  EXPECT_EQ(pixels_off(*canvas.pixels(), first, 0), 0);
  EXPECT_EQ(canvas.renderer().scaled_copies(), kept);
  auto quadrants = [&](Rgba tl, Rgba tr, Rgba bl, Rgba br) {
    Image img = *canvas.pixels();
    const std::pair<SDL_Point, Rgba> probes[] = {
        {{154, 94}, tl}, {{166, 94}, tr}, {{154, 106}, bl}, {{166, 106}, br}};
    for (auto& [p, want] : probes)
      EXPECT_TRUE(near(at(img, p.x, p.y), want, 12))
          << p.x << "," << p.y << ": " << show(at(img, p.x, p.y));
  };
  quadrants(red, green, blue, yellow);

  card.set_local_scale({2, 2, 1});
  w.world->step();
  canvas.draw(*w.world);
  EXPECT_EQ(canvas.renderer().scaled_copies(), kept + 1);
  for (int i = 0; i < 62; ++i) canvas.draw(*w.world);
  EXPECT_EQ(canvas.renderer().scaled_copies(), kept) << "the 1.5 copy is let go";

  // A quarter turn to the left: the top right comes to the top left.
  card.set_local_rotation({0, 0, 90});
  w.world->step();
  canvas.draw(*w.world);
  EXPECT_EQ(canvas.renderer().scaled_copies(), kept + 1);
  quadrants(green, yellow, red, blue);
}

const char* kCoverScene = R"({
  "resolution": [200, 100], "camera": {"size": 0.5},
  "pictures": {"cover": {"size": [200, 100]}, "dot": {"size": [20, 20]}},
  "root": {"children": [
    {"name": "Under", "position": [-0.5, 0], "sprite": {"picture": "dot", "color": [1, 0, 0], "order": 10}},
    {"name": "Cover", "sprite": {"picture": "cover", "color": [0, 0, 1], "order": 50}},
    {"name": "Over", "position": [0.5, 0], "sprite": {"picture": "dot", "color": [0, 1, 0], "order": 60}}
  ]}
})";

// An opaque picture over the whole view hides what lies under it; one that is not opaque, or
// that leaves bars beside it, does not spare the rest.
TEST(Render, WhatAWholeViewCoverHidesStaysHidden) {
  struct Case {
    const char* what;
    float cover_alpha;
    int out_w;
    Rgba under, over, bar;
  };
  const Rgba blue{0, 0, 255, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};
  const Case cases[] = {
      {"opaque cover", 1, 200, blue, green, blue},
      {"half-transparent cover", 0.5f, 200, {128, 0, 128, 255}, green, {0, 0, 128, 255}},
      {"opaque cover, letterboxed", 1, 300, blue, green, black},
  };
  for (const Case& c : cases) {
    SceneWorld w(kCoverScene, fs::temp_directory_path());
    w.world->find("Cover")->sprite()->color.a = c.cover_alpha;
    w.world->step();
    OffscreenCanvas canvas(c.out_w, 100);
    int x0 = (c.out_w - 200) / 2;
    // Drawn twice: the first frame fills the whole output with the cover (a view as wide as
    // the output, the cover blown up), and none of it may show through the second.
    Node& cover = *w.world->find("Cover");
    w.world->camera().width = c.out_w;
    cover.set_local_scale({3, 3, 1});
    canvas.draw(*w.world);
    w.world->camera().width = 200;
    cover.set_local_scale({1, 1, 1});
    canvas.draw(*w.world);
    Image img = *canvas.pixels();
    EXPECT_TRUE(near(at(img, x0 + 50, 50), c.under, 2))
        << c.what << ": " << show(at(img, x0 + 50, 50));
    EXPECT_TRUE(near(at(img, x0 + 150, 50), c.over, 2)) << c.what;
    EXPECT_TRUE(near(at(img, c.out_w == 200 ? 5 : 10, 50), c.bar, 2))
        << c.what << ": " << show(at(img, 10, 50));
  }
}

// What lies under a translucent cover is composed once and copied while it stays the same;
// every change under it, in it or over it shows in the next frame, exactly as a renderer that
// never drew before draws it.
TEST(Render, AKeptCompositionUnderACoverNeverShowsAStaleFrame) {
  SceneWorld w(kCoverScene, fs::temp_directory_path());
  w.world->find("Cover")->sprite()->color.a = 0.5f;
  w.world->step();
  OffscreenCanvas kept(200, 100);
  Node& under = *w.world->find("Under");
  Node& cover = *w.world->find("Cover");
  Node& over = *w.world->find("Over");
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"nothing", [] {}},
      {"nothing again", [] {}},
      {"under moved",
       [&] {
         under.set_local_position({-0.3f, 0.1f, 0});
       }},
      {"under recoloured",
       [&] {
         under.sprite()->color = {1, 1, 0, 1};
       }},
      {"under hidden", [&] { under.set_active(false); }},
      {"under shown", [&] { under.set_active(true); }},
      {"cover fainter", [&] { cover.sprite()->color.a = 0.25f; }},
      {"over moved",
       [&] {
         over.set_local_position({0.2f, -0.2f, 0});
       }},
      {"camera moved",
       [&] {
         w.world->camera().position = {0.1f, 0};
       }},
  };
  for (const Change& c : changes) {
    c.make();
    w.world->step();
    kept.draw(*w.world);
    OffscreenCanvas fresh(200, 100);
    fresh.draw(*w.world);
    const Image a = *kept.pixels(), b = *fresh.pixels();
    EXPECT_EQ(pixels_off(a, b, 0), 0) << c.what;
  }
}

// Decoded files past the budget are let go, the ones drawn longest ago first, and come back
// when they are drawn again; the pictures of the frame being drawn all stay.
TEST(Render, DecodedPicturesStayWithinTheirBudget) {
  SceneWorld w(R"({
    "resolution": [100, 100], "camera": {"size": 0.5},
    "pictures": {"card": "art/card.png", "disc": "art/disc.png"},
    "root": {"children": [
      {"name": "Card", "sprite": "card"},
      {"name": "Disc", "active": false, "sprite": "disc"}
    ]}
  })",
               scene_path("desktop_render"));
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ASSERT_TRUE(sdl);
  const std::size_t card = 40 * 60 * 4, disc = 32 * 32 * 4;
  {
    Renderer r(sdl, nullptr, &w.log, card + disc / 2);
    auto show = [&](bool c, bool d) {
      w.world->find("Card", true)->set_active(c);
      w.world->find("Disc", true)->set_active(d);
      w.world->step();
      r.draw(*w.world, {});
      return read_pixels(sdl).value();
    };
    show(true, false);
    EXPECT_EQ(r.texture_bytes(), card);
    show(false, true);
    EXPECT_EQ(r.texture_bytes(), disc) << "the card, not drawn now, went";
    Image again = show(true, false);
    EXPECT_EQ(r.texture_bytes(), card);
    EXPECT_TRUE(near(at(again, 40, 30), {220, 40, 40, 255}, 2)) << "the card came back whole";
    Image both = show(true, true);
    EXPECT_EQ(r.texture_bytes(), card + disc) << "both are drawn in this frame";
    EXPECT_TRUE(near(at(both, 50, 50), {250, 140, 30, 255}, 2));
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
  EXPECT_TRUE(w.log.lines().empty());
}

const char* kCursorScene = R"({
  "resolution": [200, 100], "camera": {"size": 0.5},
  "pictures": {"hand": {"size": [10, 10]}},
  "cursors": {"hand": {"picture": "hand", "hotspot": [2, 3]}},
  "root": {"children": []}
})";

TEST(Render, PointerPictureSitsWithItsHotSpotOnThePointer) {
  SceneWorld w(kCursorScene, fs::temp_directory_path());
  w.world->set_cursor(w.world->assets().cursor("hand"));
  w.world->pointer_move({50, 40});
  w.world->step();
  OffscreenCanvas canvas(400, 200);  // twice the size: the picture scales with the view
  canvas.draw(*w.world);
  Image img = *canvas.pixels();
  // The picture covers reference pixels 48..58 by 37..47, so output pixels 96..116, 74..94.
  EXPECT_TRUE(near(at(img, 97, 75), {255, 255, 255, 255}, 0));
  EXPECT_TRUE(near(at(img, 115, 93), {255, 255, 255, 255}, 0));
  EXPECT_TRUE(near(at(img, 94, 75), {0, 0, 0, 255}, 0));
  EXPECT_TRUE(near(at(img, 117, 93), {0, 0, 0, 255}, 0));
  canvas.draw(*w.world, {.cursor = false});
  EXPECT_TRUE(near(at(*canvas.pixels(), 100, 80), {0, 0, 0, 255}, 0));
}

// A capture shows the view at its reference size however large the output, and a fresh one
// answers the next requests instead of another read-back.
TEST(Capture, IsOfTheViewAtReferenceSizeAndReadBackAtMostTwiceASecond) {
  SceneWorld w(scene_path("desktop_render"));
  w.world->step();
  PictureStore store;
  OffscreenCanvas canvas(800, 400, &store);  // twice the height: bars left and right
  FrameCapture capture(store);
  canvas.draw(*w.world);
  Letterbox box = canvas.renderer().letterbox(*w.world);
  std::vector<std::shared_ptr<const Picture>> got;
  auto ask = [&] { capture.capture([&](std::shared_ptr<const Picture> p) { got.push_back(p); }); };
  ask();
  capture.take(canvas.renderer().sdl(), box, 10.0);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0]);
  EXPECT_EQ(got[0]->width, 320);
  EXPECT_EQ(got[0]->height, 200);
  ask();
  capture.take(canvas.renderer().sdl(), box, 10.3);
  ask();
  capture.take(canvas.renderer().sdl(), box, 10.6);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], got[0]);
  EXPECT_NE(got[2], got[0]);
  EXPECT_EQ(capture.read_backs(), 2u);
}

// A capture is the frame as drawn; it exports to PNG and can itself be drawn as a picture,
// for as long as it is held.
TEST(Capture, FrameBecomesADrawablePictureAndAPngFile) {
  SceneWorld w(scene_path("desktop_render"));
  w.world->step();
  PictureStore store;
  OffscreenCanvas canvas(320, 200, &store);
  FrameCapture capture(store);
  EXPECT_FALSE(capture.export_png("/dev/null")) << "nothing captured yet";
  canvas.draw(*w.world);
  int answered = 0;
  std::shared_ptr<const Picture> shot;
  capture.capture([&](std::shared_ptr<const Picture> p) { ++answered, shot = p; });
  capture.capture([&](std::shared_ptr<const Picture>) { ++answered; });
  ASSERT_TRUE(capture.wanted());
  capture.take(canvas.renderer().sdl(), canvas.renderer().letterbox(*w.world), 0);
  EXPECT_EQ(answered, 2) << "one read-back answers every request of the frame";
  EXPECT_FALSE(capture.wanted());
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 320);
  EXPECT_EQ(shot->height, 200);

  fs::path file =
      fs::temp_directory_path() / ("lodge-capture-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(capture.export_png(file.string()));
  auto exported = load_image_file(file);
  fs::remove(file);
  ASSERT_TRUE(exported);
  Image drawn = *canvas.pixels();
  EXPECT_EQ(pixels_off(*exported, drawn, 0), 0);

  // Shown on the backdrop at half size, in front of everything: the middle of the view shows
  // the middle of the capture.
  Node& top = w.world->create_node("Shot");
  top.add_sprite().picture = shot.get();
  top.sprite()->sorting_order = 100;
  top.set_local_scale({0.5f, 0.5f, 1});
  w.world->step();
  canvas.draw(*w.world);
  Image again = *canvas.pixels();
  // Halved with linear sampling, a pixel mixes its neighbours in the capture.
  auto like_near = [&](int x, int y, int sx, int sy) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (near(at(again, x, y), at(drawn, sx + dx, sy + dy), 12)) return true;
    return false;
  };
  EXPECT_TRUE(like_near(160, 100, 160, 100));
  EXPECT_TRUE(like_near(160 - 40, 100 - 25, 160 - 80, 100 - 50));
  EXPECT_TRUE(near(at(again, 20, 20), at(drawn, 20, 20), 0)) << "outside the shot: the scene";

  capture = FrameCapture(store);
  top.sprite()->picture = nullptr;
  shot.reset();
  EXPECT_EQ(store.size(), 0u) << "a capture nobody holds is freed";
}

}  // namespace
}  // namespace lodge::test
