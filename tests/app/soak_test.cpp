// A long random play of the bundled game: taps, drags, the back key and waits at random
// points, with the strip's rule checked after every frame. Under the sanitizers in CI, so any
// crash or undefined step a sequence of plausible inputs can reach shows here.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app/behaviours.hpp"
#include "app/headless_session.hpp"
#include "app/progress_support.hpp"
#include "game/global.hpp"
#include "items/box_add.hpp"

namespace lodge {
namespace {

// Box i of the strip holds inv_arr[i] (a picture set aside for an open inner view counts).
std::string strip_disagrees(World& w) {
  Global* g = w.root().get<Global>();
  if (!g || !g->Boxes) return {};
  Node* strip = g->Boxes.get();
  // Boxes arrive a moment after a pick-up and leave after a use: the rule holds between.
  if (!strip->active_in_hierarchy()) return {};
  std::vector<int> shown;
  for (Node* box : box_add::staying_boxes(*strip))
    shown.push_back(shown_by(*box, set_aside_picture(*g)));
  if (shown.size() != g->inv_arr.size()) return {};  // a box on its way in or out
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (shown[i] != g->inv_arr[i] && shown[i] != -1)
      return "box " + std::to_string(i) + " shows " + std::to_string(shown[i]) +
             ", the list holds " + std::to_string(g->inv_arr[i]);
  return {};
}

TEST(Soak, TenThousandRandomStepsOfTheBundledGame) {
  BehaviourRegistry registry;
  register_behaviours(registry);
  TempFolder data("lodge-soak");
  HeadlessSession::Options o;
  o.data_dir = data.path();
  HeadlessSession session(registry, o);
  auto r = session.load(std::filesystem::path(LODGE_SOURCE_DIR) / "content/hollow_lodge");
  ASSERT_TRUE(r.ok()) << r.problems.front().text();
  World& w = session.world();
  w.step();
  std::mt19937 rng(20261223);
  const Camera& cam = w.camera();
  auto any_point = [&] {
    return Vec2{std::uniform_real_distribution<float>(0, static_cast<float>(cam.width))(rng),
                std::uniform_real_distribution<float>(0, static_cast<float>(cam.height))(rng)};
  };
  int frames = 0;
  auto frame = [&] {
    w.step();
    ++frames;
    std::string why = strip_disagrees(w);
    ASSERT_EQ(why, "") << "after " << frames << " frames";
  };
  for (int step = 0; step < 10000; ++step) {
    const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
    if (kind <= 5) {  // a tap
      Vec2 p = any_point();
      w.pointer_down(p);
      frame();
      w.pointer_up(p);
      frame();
    } else if (kind <= 7) {  // a drag
      Vec2 a = any_point(), b = any_point();
      w.pointer_down(a);
      frame();
      for (int i = 1; i <= 5; ++i) {
        w.pointer_move(a + (b - a) * (static_cast<float>(i) / 5));
        frame();
      }
      w.pointer_up(b);
      frame();
    } else if (kind == 8) {
      w.press_back();
      frame();
    } else {
      const int n = std::uniform_int_distribution<int>(1, 90)(rng);
      for (int i = 0; i < n; ++i) frame();
    }
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(frames, 20000);
  // The play must have gone somewhere: past the title, into views, objects taken.
  Global* g = w.root().get<Global>();
  ASSERT_NE(g, nullptr);
  int taken = 0;
  for (bool b : g->obj_arr) taken += b;
  RecordProperty("objects_taken", taken);
  RecordProperty("views_opened", static_cast<int>(session.log().count("zoom_num1")));
  EXPECT_GT(taken, 0);
}

}  // namespace
}  // namespace lodge
