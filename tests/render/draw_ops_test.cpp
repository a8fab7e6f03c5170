#include "render/draw_ops.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backends/common/memory_log.hpp"
#include "engine/builtins.hpp"
#include "engine/scene_loader.hpp"
#include "engine/world.hpp"

namespace lodge {
namespace {

namespace fs = std::filesystem;

// 320 x 200 reference pixels of 0.01 units; drawn at twice that, so 2 output pixels a pixel.
const char* kScene = R"({
  "resolution": [320, 200], "camera": {"size": 1},
  "pictures": {"back": {"size": [320, 200]}, "square": {"size": [50, 50]},
               "hand": {"size": [10, 10]}},
  "fonts": {"main": "fonts/main.ttf"},
  "cursors": {"hand": {"picture": "hand", "hotspot": [2, 3]}},
  "root": {"children": [
    {"name": "Under", "sprite": {"picture": "square", "order": -1}},
    {"name": "Back", "sprite": {"picture": "back", "order": 0}},
    {"name": "Square", "position": [0.5, 0], "sprite": {"picture": "square", "order": 2}},
    {"name": "Label", "position": [-1, 0.5],
     "text": {"text": "Lodge", "font": "main", "size": 0.3, "align": "left", "order": 5}},
    {"name": "Sparks", "position": [0.2, -0.4],
     "particles": {"burst": 3, "rate": 0, "lifetime": 5, "start_size": 0.1, "start_speed": 0,
                   "play_on_start": true, "order": 6}}
  ]}
})";

// Takes down what a backend is handed.
struct Recorder : DrawTarget {
  bool opaque_pictures = false;
  std::vector<std::string> calls;
  std::vector<PictureOp> pictures;
  std::vector<TextRun> texts;
  std::vector<CursorOp> cursors;

  bool opaque(const Picture&) override { return opaque_pictures; }
  void begin(bool covered) override { calls.push_back(covered ? "begin covered" : "begin"); }
  void picture(const PictureOp& op) override {
    calls.push_back(op.source == PictureOp::Source::sprite ? "sprite" : "particle");
    pictures.push_back(op);
  }
  void text(const TextRun& run) override {
    calls.push_back("text");
    texts.push_back(run);
  }
  void cursor(const CursorOp& op) override {
    calls.push_back("cursor");
    cursors.push_back(op);
  }
  void end() override { calls.push_back("end"); }
};

struct Fixture {
  MemoryLog log;
  BehaviourRegistry registry;
  std::unique_ptr<World> world;
  // One folder per test, as ctest runs them side by side.
  fs::path dir =
      fs::temp_directory_path() / (std::string("lodge_draw_ops_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());

  Fixture() {
    fs::create_directories(dir / "fonts");
    std::ofstream(dir / "fonts" / "main.ttf") << "not read here";
    register_builtin_behaviours(registry);
    world = std::make_unique<World>(log, registry);
    for (auto& p : load_scene_text(*world, kScene, "scene.json", dir).problems)
      ADD_FAILURE() << p.text();
    world->set_cursor(world->assets().cursor("hand"));
    world->pointer_move({50, 40});
    world->step();
  }
};

void expect_near(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

TEST(DrawOps, AFrameIsHandedOverInDrawingOrderWithItsGeometryResolved) {
  Fixture f;
  FrameDrawer drawer;
  Recorder r;
  drawer.draw(*f.world, 640, 400, r, /*cursor=*/true);
  const std::vector<std::string> want = {"begin",    "sprite",   "sprite",   "sprite", "text",
                                         "particle", "particle", "particle", "cursor", "end"};
  EXPECT_EQ(r.calls, want);
  EXPECT_EQ(drawer.counts().sprites, 3);
  EXPECT_EQ(drawer.counts().texts, 1);
  EXPECT_EQ(drawer.counts().particles, 3);

  // The square: 50 reference pixels wide about (0.5, 0) units, 100 output pixels about (420, 200).
  ASSERT_EQ(r.pictures.size(), 6u);
  const OutputQuad q = r.pictures[2].corners();
  expect_near(q.top_left, {370, 150}, "top left");
  expect_near(q.top_right, {470, 150}, "top right");
  expect_near(q.bottom_left, {370, 250}, "bottom left");
  expect_near(q.bottom_right, {470, 250}, "bottom right");
  EXPECT_EQ(r.pictures[2].clip, (PixelRect{0, 0, 640, 400}));

  // The text: 0.3 units high is 30 reference pixels, 60 on this output; it names the scene's font.
  ASSERT_EQ(r.texts.size(), 1u);
  const TextRun& run = r.texts[0];
  EXPECT_EQ(run.text, "Lodge");
  ASSERT_NE(run.font, nullptr);
  EXPECT_EQ(run.font->file, "fonts/main.ttf");
  EXPECT_FLOAT_EQ(run.line_pixels, 60);
  expect_near(run.to_output({0, 0}), {120, 100}, "text origin");
  // Left-aligned lines start at the origin and sit halfway about it.
  const Quad box = run.box({2, 0.3f});
  expect_near(box.lo, {0, -0.15f}, "box low");
  expect_near(box.hi, {2, 0.15f}, "box high");

  // A particle is a square of its size about its position, with no picture of its own.
  const PictureOp& spark = r.pictures[3];
  EXPECT_EQ(spark.picture, nullptr);
  const OutputQuad s = spark.corners();
  expect_near(s.top_left, {(20 + 160 - 5) * 2.0f, (100 + 40 - 5) * 2.0f}, "spark");
  expect_near(s.bottom_right, {(20 + 160 + 5) * 2.0f, (100 + 40 + 5) * 2.0f}, "spark");

  // The pointer picture's hot spot sits on the pointer: (50, 40) less (2, 3), scaled twice.
  ASSERT_EQ(r.cursors.size(), 1u);
  expect_near(r.cursors[0].top_left, {96, 74}, "cursor");
  EXPECT_FLOAT_EQ(r.cursors[0].scale, 2);
}

// What an opaque whole-view picture hides is not handed over, and the output is left uncleared
// only when nothing of it shows besides: letterbox bars are cleared.
TEST(DrawOps, AnOpaqueCoverHidesWhatLiesUnderIt) {
  struct Case {
    const char* what;
    bool opaque;
    int out_w;
    bool covered;
    int sprites;
  };
  const Case cases[] = {
      {"opaque back", true, 640, true, 2},
      {"back with see-through pixels", false, 640, false, 3},
      {"opaque back, letterboxed", true, 700, false, 2},
  };
  for (const Case& c : cases) {
    Fixture f;
    FrameDrawer drawer;
    Recorder r;
    r.opaque_pictures = c.opaque;
    drawer.draw(*f.world, c.out_w, 400, r, /*cursor=*/false);
    EXPECT_EQ(r.calls.front(), c.covered ? "begin covered" : "begin") << c.what;
    EXPECT_EQ(drawer.counts().sprites, c.sprites) << c.what;
  }
}

TEST(DrawOps, TextsShowOnlyAtSizesAFontCanBeAskedFor) {
  struct Case {
    float size;  // units; 0.01 is one reference pixel, two output pixels
    bool shown;
  };
  const Case cases[] = {{0.3f, true},  {0.004f, false}, {0.006f, true},
                        {19.9f, true}, {20.5f, false},  {0, false}};
  for (const Case& c : cases) {
    Fixture f;
    Node& label = *f.world->find("Label");
    label.text()->size = c.size;
    const View view = View::of(*f.world, 640, 400);
    EXPECT_EQ(text_run(label, view).has_value(), c.shown) << c.size;
  }
}

TEST(DrawOps, AParticleFadesOutOverItsLife) {
  Fixture f;
  ParticleEffect& fx = *f.world->find("Sparks")->particles();
  ParticleEffect::Particle p;
  struct Case {
    float age, lifetime, alpha;
  };
  const Case cases[] = {{0, 2, 0.8f}, {1, 2, 0.4f}, {2, 2, 0}, {3, 2, 0}, {5, 0, 0.8f}};
  for (const Case& c : cases) {
    p.age = c.age;
    p.lifetime = c.lifetime;
    fx.color.a = 0.8f;
    EXPECT_FLOAT_EQ(particle_tint(fx, p).a, c.alpha) << c.age << " of " << c.lifetime;
  }
}

}  // namespace
}  // namespace lodge
