#include <gtest/gtest.h>

#include "game/game_harness.hpp"
#include "platform/screenshots.hpp"
#include "screens/my_screenshot.hpp"

namespace lodge::testing {
namespace {

// Captures that end when the test says so, with the picture it gives.
class HeldCaptures : public Screenshots {
 public:
  void capture(Done done) override { waiting.push_back(std::move(done)); }
  std::shared_ptr<const Picture> latest() const override { return last; }
  bool export_png(const std::string&) const override { return last != nullptr; }
  void end(std::shared_ptr<const Picture> p) {
    last = p;
    std::vector<Done> now;
    now.swap(waiting);
    for (auto& d : now) d(p);
  }
  std::vector<Done> waiting;
  std::shared_ptr<const Picture> last;
};

std::shared_ptr<const Picture> capture_of(int w, int h) {
  auto p = std::make_shared<Picture>();
  p->name = "capture";
  p->width = w;
  p->height = h;
  return p;
}

struct Shots : ::testing::Test {
  DataFolder data;
  HeldCaptures kit;
  GameRun run{data.path, "ads", 1, BuildKind::other, &kit};
  void SetUp() override {
    run.tap("Title/Play_Page/NewGame");
    run.tap("Title/inst/Play");
    run.frames(1);
  }
  Node& texture() { return *run.node("screenshot/texture"); }
};

TEST_F(Shots, ARoomAsksEveryFrameButOneCaptureIsAwaitedAtATime) {
  run.frames(30);
  ASSERT_EQ(kit.waiting.size(), 1u);
  kit.end(capture_of(1280, 720));
  run.frames(1);
  EXPECT_EQ(kit.waiting.size(), 1u);  // the next one, asked for once the last one ended
}

TEST_F(Shots, TheCaptureIsFittedIntoItsContainer) {
  run.frames(1);
  kit.end(capture_of(1280, 720));
  // A 720-pixel-high capture in a 7.2-unit container.
  EXPECT_FLOAT_EQ(run.global().ss_scale, 0.01f);
  EXPECT_FLOAT_EQ(texture().local_scale().y, 0.01f);
  EXPECT_EQ(texture().sprite()->picture, kit.last.get());
  run.frames(1);
  kit.end(capture_of(640, 360));
  EXPECT_FLOAT_EQ(run.global().ss_scale, 0.02f);
}

TEST_F(Shots, ACaptureWithoutAPictureOrHeightKeepsTheLastScale) {
  run.frames(1);
  kit.end(capture_of(1280, 720));
  const Picture* shown = texture().sprite()->picture;
  for (auto bad : {std::shared_ptr<const Picture>(), capture_of(1280, 0)}) {
    run.frames(1);
    ASSERT_EQ(kit.waiting.size(), 1u);
    kit.end(bad);
    EXPECT_FLOAT_EQ(run.global().ss_scale, 0.01f);
    EXPECT_EQ(texture().sprite()->picture, shown);
  }
  // And captures go on afterwards.
  run.frames(1);
  EXPECT_EQ(kit.waiting.size(), 1u);
}

TEST_F(Shots, TheSnapshotShowsTheCaptureOfTheMomentItIsShown) {
  run.frames(1);
  kit.end(capture_of(1280, 720));
  auto first = kit.last;
  Node& snap = *run.node("snapshot");
  snap.set_active(true);
  EXPECT_EQ(snap.sprite()->picture, first.get());
  run.frames(1);
  kit.end(capture_of(1280, 720));
  EXPECT_EQ(snap.sprite()->picture, first.get());  // still the one it took, and still alive
  snap.set_active(false);
  snap.set_active(true);
  EXPECT_EQ(snap.sprite()->picture, kit.last.get());
}

}  // namespace
}  // namespace lodge::testing
