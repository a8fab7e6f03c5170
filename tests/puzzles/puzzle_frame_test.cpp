#include <gtest/gtest.h>

#include "game/game_harness.hpp"
#include "items/property.hpp"
#include "puzzles/swap_puzzle.hpp"
#include "rooms/zoom_touch.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::GameRun;

// The scene tests/scenes/puzzles: views 1 to 8 hold one puzzle each, view 9 the clues of
// views 1 to 4; slot k of a 3 × 3 grid stands at x = 1.2 (column − 2), y = 1.2 (2 − row).
struct PuzzleRun : GameRun {
  explicit PuzzleRun(const DataFolder& d, bool resume = false) : GameRun(d.path, "puzzles") {
    if (resume) {
      tap("Title/Play_Page/Resume");
    } else {
      tap("Title/Play_Page/NewGame");
      tap("Title/inst/Play");
    }
    frames(1);
  }
  static Vec3 slot(int k) {
    const int r = (k - 1) / 3, c = (k - 1) % 3;
    return {1.2f * static_cast<float>(c - 1), 1.2f * static_cast<float>(1 - r), 0};
  }
  void tap_at(Vec3 world_point) {
    Vec2 at = world->camera().world_to_screen(world_point);
    world->pointer_down(at);
    world->step();
    world->pointer_up(at);
    world->step();
  }
  void open(int zoom) {
    tap("Bg1/Zoom" + std::to_string(zoom));
    frames(3);  // the pieces' records start
  }
  void close() {
    tap("zoom_container/zoom_close");
    wait(0.3f);
  }
  Property& piece(int zoom, int i) {
    return *node("zoom_container/zoom" + std::to_string(zoom) + "/puzzle/b" + std::to_string(i))
                ->get<Property>();
  }
  puzzles::FrameShared& swap1() { return world->shared<Swap_Puzzle1::Shared>(); }
};

TEST(PuzzleFrame, HeldPieceAndPressesDuringAnExchange) {
  DataFolder data;
  PuzzleRun run(data);
  run.open(1);
  Node* b1 = run.node("zoom_container/zoom1/puzzle/b1");
  run.tap_at(PuzzleRun::slot(1));
  EXPECT_EQ(run.swap1().mclip1.get(), b1);
  EXPECT_EQ(b1->sprite()->sorting_order, 55);  // raised by 5 while held
  // and framed, so the hold reads at a glance: the frame a child that pulses with it, above it
  Node* frame = b1->child("held");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->child_count(), 4u);
  EXPECT_GT(frame->child(0)->sprite()->sorting_order, 55);
  // The held piece pressed again: still held, still pulsing, nothing played.
  const std::size_t picks = run.audio.plays("pick");
  run.tap_at(PuzzleRun::slot(1));
  EXPECT_EQ(run.swap1().mclip1.get(), b1);
  EXPECT_EQ(run.audio.plays("pick"), picks);
  run.wait(0.25f);
  EXPECT_GT(b1->local_scale().x, 1.05f);
  // An exchange: presses meanwhile are dropped, not queued.
  run.tap_at(PuzzleRun::slot(2));
  EXPECT_FALSE(run.swap1().move);
  run.tap_at(PuzzleRun::slot(3));
  run.tap_at(PuzzleRun::slot(6));
  run.wait(0.35f);
  EXPECT_TRUE(run.swap1().move);
  EXPECT_EQ(run.swap1().mclip1.get(), nullptr);
  EXPECT_EQ(run.piece(1, 1).val, 2);
  EXPECT_EQ(run.piece(1, 2).val, 1);
  EXPECT_EQ(run.piece(1, 3).val, 3);
  EXPECT_EQ(b1->sprite()->sorting_order, 50);
  EXPECT_EQ(b1->child("held"), nullptr);
  EXPECT_EQ(run.audio.plays("pick"), picks);
  // Leaving the view while a piece is held takes its frame away with the pulse.
  run.tap_at(PuzzleRun::slot(5));
  Node* b5 = run.node("zoom_container/zoom1/puzzle/b5");
  EXPECT_NE(b5->child("held"), nullptr);
  run.close();
  run.frames(1);
  EXPECT_EQ(b5->child("held"), nullptr);
}

// A scene's own ring for pieces that are not square: drawn in place of the square frame,
// centred on the held piece and above it, and gone with the hold.
TEST(PuzzleFrame, AHeldPictureRingsTheHeldPieceInItsShape) {
  DataFolder data;
  PuzzleRun run(data);
  run.open(2);
  Node* b5 = run.node("zoom_container/zoom2/puzzle/b5");
  run.tap_at({0, 0, 0});
  Node* ring = b5->child("held");
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->child_count(), 0u);
  ASSERT_NE(ring->sprite(), nullptr);
  ASSERT_NE(ring->sprite()->picture, nullptr);
  EXPECT_EQ(ring->sprite()->picture->name, "ring");
  EXPECT_GT(ring->sprite()->sorting_order, b5->sprite()->sorting_order);
  EXPECT_FLOAT_EQ(ring->local_position().x, 0);
  EXPECT_FLOAT_EQ(ring->local_position().y, 0);
  run.tap_at({0, 1.4f, 0});
  run.wait(0.35f);
  EXPECT_EQ(b5->child("held"), nullptr);
  EXPECT_EQ(run.node("zoom_container/zoom2/puzzle/b2")->child("held"), nullptr);
}

// A refused exchange shows on the two pieces: both blink red for a moment and then have their
// own colours back, also when a second refusal comes while the first still blinks.
TEST(PuzzleFrame, ARefusedExchangeBlinksBothPiecesAndGivesTheirColoursBack) {
  DataFolder data;
  PuzzleRun run(data);
  run.open(1);
  Node* b5 = run.node("zoom_container/zoom1/puzzle/b5");
  Node* b1 = run.node("zoom_container/zoom1/puzzle/b1");
  Node* b9 = run.node("zoom_container/zoom1/puzzle/b9");
  b9->sprite()->color = {0.5f, 0.6f, 0.7f, 0.8f};  // a piece with a colour of its own
  const Color own = b5->sprite()->color, own9 = b9->sprite()->color;
  run.tap_at(PuzzleRun::slot(5));
  run.tap_at(PuzzleRun::slot(1));  // not a neighbour of slot 5
  EXPECT_EQ(run.swap1().mclip1.get(), nullptr);
  EXPECT_NE(b5->sprite()->color, own);
  EXPECT_NE(b1->sprite()->color, own);
  run.wait(0.2f);  // between the blinks, then the second refusal of slot 5, with slot 9
  run.tap_at(PuzzleRun::slot(5));
  run.tap_at(PuzzleRun::slot(9));
  EXPECT_NE(b9->sprite()->color, own9);
  EXPECT_EQ(b9->sprite()->color.a, own9.a);
  run.wait(0.5f);
  EXPECT_EQ(b5->sprite()->color, own);
  EXPECT_EQ(b1->sprite()->color, own);
  EXPECT_EQ(b9->sprite()->color, own9);
  // An exchange that is allowed blinks nothing.
  run.tap_at(PuzzleRun::slot(5));
  run.tap_at(PuzzleRun::slot(4));
  EXPECT_EQ(b5->sprite()->color, own);
  // Leaving mid-blink gives the colours back too.
  run.wait(0.4f);
  run.tap_at(PuzzleRun::slot(1));
  run.tap_at(PuzzleRun::slot(9));
  run.close();
  EXPECT_EQ(b1->sprite()->color, own);
  EXPECT_EQ(b9->sprite()->color, own9);
}

// The LOOK button says what it does the first time it is pressed, held piece or not, for a
// while or until the view closes; then never again in the run for that puzzle.
TEST(PuzzleFrame, TheFirstLookPressShowsWhatLookDoes) {
  DataFolder data;
  PuzzleRun run(data);
  run.open(1);
  Node* tip = run.node("zoom_container/look_tip");
  run.tap("zoom_container/zoom1/view");
  EXPECT_TRUE(tip->active_in_hierarchy());
  run.close();
  EXPECT_FALSE(tip->active_in_hierarchy()) << "the caption goes with the view";
  run.open(1);
  run.tap("zoom_container/zoom1/view");
  EXPECT_FALSE(tip->active_in_hierarchy()) << "told once";
  run.close();
  run.open(2);  // another puzzle's LOOK tells it too, and the caption goes by itself
  run.tap("zoom_container/zoom2/view");
  EXPECT_TRUE(tip->active_in_hierarchy());
  run.wait(4.1f);
  EXPECT_FALSE(tip->active_in_hierarchy());
}

// The masked picture: a held or moving piece is drawn above every other through its own window
// (mask and picture 100 layers up), and goes back to its layer after the exchange.
TEST(PuzzleFrame, TheMaskedPictureRaisesItsMovingPiecesWindow) {
  DataFolder data;
  PuzzleRun run(data);
  run.open(5);
  run.wait(0.05f);
  Node* b6 = run.node("zoom_container/zoom5/puzzle/b6");  // piece 6 starts on slot 1
  const Vec3 slot1{-1.8f, 1.2f, 0}, slot2{-0.6f, 1.2f, 0};
  run.tap_at(slot1);
  EXPECT_EQ(b6->mask()->front_order, 150);
  EXPECT_EQ(b6->mask()->back_order, 149);
  EXPECT_EQ(b6->child("bg")->sprite()->sorting_order, 150);
  // Framed round its window, above the window's layers, where no other window clips it.
  Node* frame = b6->child("held");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->child(0)->sprite()->sorting_order, 151);
  run.tap_at(slot2);
  run.wait(0.35f);
  EXPECT_EQ(b6->get<Property>()->val, 2);
  EXPECT_EQ(b6->mask()->front_order, 50);
  EXPECT_EQ(b6->child("bg")->sprite()->sorting_order, 50);
}

TEST(PuzzleFrame, AnInnerViewKeepsTheHeldPieceAndItsPulse) {
  DataFolder data;
  PuzzleRun run(data);
  run.open(1);
  run.tap_at(PuzzleRun::slot(5));
  Node* view = run.node("zoom_container/zoom1");
  Global& g = run.global();
  g.inner_open = true;
  view->set_active(false);
  run.wait(0.5f);
  g.inner_open = false;
  view->set_active(true);
  EXPECT_EQ(run.swap1().mclip1.get(), run.node("zoom_container/zoom1/puzzle/b5"));
  EXPECT_TRUE(run.world->root()
                  .find("zoom_container/zoom1/puzzle")
                  ->get<Swap_Puzzle1>()
                  ->frame()
                  .scale_Sequence.is_playing());
}

TEST(PuzzleFrame, ASkipThatDidNotSolveIsNotKeptForTheNextCheck) {
  DataFolder data;
  PuzzleRun run(data);
  // Swap_Puzzle1 needs its clue, which is not seen: the button is not offered, but one shown
  // over the view (by another puzzle, say) can still be pressed.
  run.open(1);
  run.node("zoom_container/skip")->set_active(true);
  run.tap("zoom_container/skip");
  run.wait(0.15f);
  EXPECT_TRUE(run.logged("Please Watch Hint....1"));
  EXPECT_FALSE(run.global().code_arr[1]);
  run.node("zoom_container/skip")->set_active(false);
  run.tap_at(PuzzleRun::slot(1));
  run.tap_at(PuzzleRun::slot(2));
  run.wait(0.35f);
  EXPECT_TRUE(run.logged("2,1,3,4,5,6,7,8,9,"));
  EXPECT_FALSE(run.global().code_arr[1]);
  EXPECT_EQ(run.count("sucesss"), 0u);
}

TEST(PuzzleFrame, TheSolveClosesOnlyItsOwnViewAndSolvesOnlyItsOwnHotspot) {
  DataFolder data;
  PuzzleRun run(data);
  Global& g = run.global();
  run.open(6);
  run.wait(10.1f);
  run.tap("zoom_container/skip");
  run.wait(0.12f);
  ASSERT_TRUE(g.code_arr[6]);
  EXPECT_FALSE(g.mouse_enabled);
  // Within the 0.3 s before the view would close, the gate reopens (an earlier button's
  // delayed call does so) and the player closes the view and opens another.
  g.mouse_enabled = true;
  run.tap("zoom_container/zoom_close");
  EXPECT_FALSE(run.active("zoom_container/zoom6"));
  g.mouse_enabled = true;
  run.tap("Bg1/Zoom8");
  ASSERT_TRUE(run.active("zoom_container/zoom8"));
  run.wait(0.4f);
  // The other view stays open, its hotspot unsolved and tappable later.
  EXPECT_TRUE(run.active("zoom_container/zoom8"));
  EXPECT_TRUE(g.zoom);
  EXPECT_EQ(g.current_zoom, 8);
  EXPECT_FALSE(g.code_arr[8]);
  EXPECT_TRUE(run.node("Bg1/Zoom8")->collider()->enabled());
  EXPECT_TRUE(g.mouse_enabled);
  // The solved one took its solved look.
  EXPECT_FALSE(run.node("Bg1/Zoom6")->collider()->enabled());
  EXPECT_TRUE(run.node("Bg1/Zoom6/object")->active_self());
  EXPECT_FALSE(run.node("Bg1/Zoom8/object")->active_self());
}

// A solve the player found shows in the room's look, each piece's picture on the place of its
// slot; a skip shows no arrangement, and after a Resume (no save keeps one) the places stay hidden.
TEST(PuzzleFrame, TheRoomShowsTheArrangementAFoundSolveLeftAndNoOther) {
  DataFolder data;
  {
    PuzzleRun run(data);
    run.open(8);
    run.tap_at(PuzzleRun::slot(1));
    run.tap_at(PuzzleRun::slot(5));
    run.wait(0.7f);
    ASSERT_TRUE(run.global().code_arr[8]);
    auto shown = [&](int slot) {
      Node* place = run.node("Bg1/Zoom8/object/pieces/s" + std::to_string(slot));
      return place->active_self() ? place->sprite()->picture : nullptr;
    };
    auto picture = [&](int i) {
      return run.node("zoom_container/zoom8/puzzle/b" + std::to_string(i))->sprite()->picture;
    };
    EXPECT_EQ(shown(5), picture(1));
    EXPECT_EQ(shown(1), picture(5));
    for (int k : {2, 3, 4, 6, 7, 8, 9}) EXPECT_EQ(shown(k), picture(k)) << "slot " << k;

    run.open(6);
    run.wait(10.1f);
    run.tap("zoom_container/skip");
    run.wait(0.5f);
    ASSERT_TRUE(run.global().code_arr[6]);
    EXPECT_FALSE(run.node("Bg1/Zoom6/object/pieces/s1")->active_self());
  }
  PuzzleRun again(data, /*resume=*/true);
  EXPECT_TRUE(again.active("Bg1/Zoom8/object"));
  EXPECT_FALSE(again.node("Bg1/Zoom8/object/pieces/s1")->active_self());
}

}  // namespace
}  // namespace lodge
