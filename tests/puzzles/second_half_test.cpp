#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/behaviours.hpp"
#include "engine/scene_loader.hpp"
#include "game/game_harness.hpp"
#include "items/property.hpp"
#include "puzzles/empty_puzzle.hpp"
#include "puzzles/move_puzzle1.hpp"
#include "puzzles/move_puzzle_swap.hpp"
#include "puzzles/perm_group.hpp"
#include "puzzles/solvable.hpp"
#include "puzzles/swap_empty.hpp"

namespace lodge {
namespace {

using puzzles::PuzzleData;
using testing::DataFolder;
using testing::GameRun;

std::vector<int> group_of_slot(const std::array<std::array<int, 4>, 4>& groups) {
  std::vector<int> g(17, -1);
  for (int k = 0; k < 4; ++k)
    for (int s : groups[static_cast<std::size_t>(k)]) g[static_cast<std::size_t>(s)] = k;
  return g;
}

std::vector<std::vector<int>> rings_of(std::initializer_list<int> buttons) {
  std::vector<std::vector<int>> out;
  for (int b : buttons) {
    const auto& r = move_puzzle1::rings()[static_cast<std::size_t>(b)];
    out.emplace_back(r.begin(), r.end() - 1);
  }
  return out;
}

TEST(PermGroup, OrdersAndOrbits) {
  using puzzles::cycle_perm;
  using puzzles::PermGroup;
  // A transposition and a long cycle make every arrangement; two 3-cycles only the even ones.
  PermGroup all(6, {cycle_perm({1, 2}), cycle_perm({1, 2, 3, 4, 5, 6})});
  EXPECT_EQ(all.order(), 720u);
  EXPECT_TRUE(all.symmetric_on_orbits());
  PermGroup even(4, {cycle_perm({1, 2, 3}), cycle_perm({2, 3, 4})});
  EXPECT_EQ(even.order(), 12u);
  EXPECT_FALSE(even.symmetric_on_orbits());
  PermGroup ring(12, {cycle_perm({7, 8, 9, 12, 11, 10})});
  EXPECT_EQ(ring.order(), 6u);
  EXPECT_EQ(ring.orbits().size(), 7u);  // six fixed slots and the ring
  // The sixteen rings of the tile puzzle: every arrangement of slots 2 to 16.
  std::vector<puzzles::Perm> gens;
  for (const auto& r : rings_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}))
    gens.push_back(cycle_perm(r));
  PermGroup tiles(16, gens);
  EXPECT_EQ(tiles.order(), 1307674368000u);  // 15!
  EXPECT_TRUE(tiles.symmetric_on_orbits());
}

// Layouts that cannot be won are reported; the shipped ones are proved winnable.
TEST(SecondHalf, UnwinnableLayoutsAreReportedAndTheShippedOnesAreNot) {
  PuzzleData gap_off_board = empty1::data();
  gap_off_board.ans_arr = {1, 7, 3, 4, 5, 6, 2, 0};
  PuzzleData cells_on_no_slot = swap_empty1::data();
  cells_on_no_slot.ans_arr = std::vector<int>(20, 0);
  // Slot 1, in no ring, belonging to the group of tiles 13 to 16.
  const std::array<std::array<int, 4>, 4> groups_slot1_elsewhere = {
      {{6, 10, 13, 14}, {4, 8, 12, 16}, {3, 7, 11, 15}, {1, 2, 5, 9}}};
  const std::vector<int> cells{1, 1, 0, 0};
  const std::vector<int> ring(Move_Puzzle_Swap::move_arr1.begin(),
                              Move_Puzzle_Swap::move_arr1.end() - 1);
  const std::vector<int> shipped(Move_Puzzle_Swap::target_slots.begin(),
                                 Move_Puzzle_Swap::target_slots.end());
  struct Case {
    const char* what;
    std::string problem;  // "" for a winnable puzzle
  };
  const Case cases[] = {
      {"gap, shipped", puzzles::gap_problem(empty1::data(), 1)},
      {"free cells, shipped", puzzles::free_cell_problem(swap_empty1::data(), cells)},
      {"ring and exchanges, shipped",
       puzzles::ring_swap_problem(Move_Puzzle_Swap::data(), ring, shipped)},
      {"tiles, shipped",
       puzzles::ring_problem(16, rings_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
                             group_of_slot(move_puzzle1::goal_groups()))},
  };
  for (const Case& c : cases) EXPECT_EQ(c.problem, "") << c.what;
  const Case broken[] = {
      {"gap, answer off the board", puzzles::gap_problem(gap_off_board, 1)},
      {"free cells, answer on no slot", puzzles::free_cell_problem(cells_on_no_slot, cells)},
      // Pieces 4 to 6 never leave slots 4 to 6.
      {"ring and exchanges, b4 onto slot 3",
       puzzles::ring_swap_problem(Move_Puzzle_Swap::data(), ring, {5, 4, 2, 3, 1})},
      {"tiles, twelve of them and btn1",
       puzzles::ring_problem(12, rings_of({1}), group_of_slot(groups_slot1_elsewhere))},
      {"tiles, slot 1 in another group",
       puzzles::ring_problem(16, rings_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
                             group_of_slot(groups_slot1_elsewhere))},
      {"tiles, btn1 alone with the shipped groups",
       puzzles::ring_problem(16, rings_of({1}), group_of_slot(move_puzzle1::goal_groups()))},
  };
  for (const Case& c : broken) EXPECT_NE(c.problem, "") << c.what;
  // Tile 1 alone: its slot is in no ring of btn1, nor are those of the other groups' tiles.
  EXPECT_NE(broken[5].problem.find("the rings never bring every tile into its goal group"),
            std::string::npos)
      << broken[5].problem;
}

// `lodge check`'s figure for the shipped layouts: the fewest moves, searched even where the
// structure alone proves the puzzle winnable (the ring and exchanges).
TEST(SecondHalf, TheShippedLayoutsGiveTheirFewestMoves) {
  const std::vector<int> ring(Move_Puzzle_Swap::move_arr1.begin(),
                              Move_Puzzle_Swap::move_arr1.end() - 1);
  const std::vector<int> shipped(Move_Puzzle_Swap::target_slots.begin(),
                                 Move_Puzzle_Swap::target_slots.end());
  puzzles::SearchResult gap, cells, ring_swap;
  EXPECT_EQ(puzzles::gap_problem(empty1::data(), 1, &gap), "");
  EXPECT_EQ(puzzles::free_cell_problem(swap_empty1::data(), {1, 1, 0, 0}, &cells), "");
  EXPECT_EQ(puzzles::ring_swap_problem(Move_Puzzle_Swap::data(), ring, shipped, &ring_swap), "");
  EXPECT_EQ(puzzles::fewest_moves_text(gap), "fewest moves: 3");
  EXPECT_EQ(puzzles::fewest_moves_text(cells), "fewest moves: 3");
  EXPECT_EQ(puzzles::fewest_moves_text(ring_swap), "fewest moves: 8");
}

TEST(SecondHalf, ATwelveTileSceneOfferingBtn2IsRefusedNamingTheButton) {
  nlohmann::json kids = nlohmann::json::array();
  for (int i = 1; i <= 12; ++i) kids.push_back({{"name", puzzles::piece_name(i)}});
  kids.push_back({{"name", "btn1"}});
  kids.push_back({{"name", "btn2"}});
  kids.push_back({{"name", "btn_x"}});
  nlohmann::json scene = {
      {"root",
       {{"name", "S"},
        {"children",
         {{{"name", "p"}, {"behaviours", {{{"type", "move_puzzle1"}}}}, {"children", kids}}}}}}};
  MemoryLog log;
  BehaviourRegistry registry;
  register_behaviours(registry);
  World world(log, registry);
  auto r = load_scene_text(world, scene.dump(), "scene.json", ".");
  ASSERT_EQ(r.problems.size(), 1u);
  const std::string text = r.problems[0].text();
  EXPECT_NE(text.find("btn2 turns slot 13, which holds no tile"), std::string::npos) << text;
  EXPECT_NE(text.find("\"btn_x\" is not a button name"), std::string::npos) << text;
  EXPECT_EQ(text.find("btn1 turns"), std::string::npos) << text;
}

// The scene tests/scenes/puzzles2: view 1 the move-swap puzzle, 2 the ring tiles, 3 empty1,
// 4 swap_empty1, 5 empty2.
struct SecondRun : GameRun {
  explicit SecondRun(const DataFolder& d) : GameRun(d.path, "puzzles2") {
    tap("Title/Play_Page/NewGame");
    tap("Title/inst/Play");
    frames(1);
  }
  void open(int zoom) {
    tap("Bg1/Zoom" + std::to_string(zoom));
    frames(3);
  }
  void tap_at(Vec3 p) {
    Vec2 at = world->camera().world_to_screen(p);
    world->pointer_down(at);
    world->step();
    world->pointer_up(at);
    world->step();
  }
  Node& piece(int zoom, int i) {
    return *node("zoom_container/zoom" + std::to_string(zoom) + "/puzzle/" +
                 puzzles::piece_name(i));
  }
  int order(int zoom, int i) { return piece(zoom, i).sprite()->sorting_order; }
};

TEST(SecondHalf, ARingWithoutItsTilesDoesNotTurnAndThePuzzleGoesOn) {
  DataFolder data;
  SecondRun run(data);
  run.open(2);
  // A scene the loader would refuse, made at run time: slot 13 loses its tile.
  run.piece(2, 13).get<Property>()->val = 99;
  const Vec3 before = run.piece(2, 10).local_position();
  run.tap("zoom_container/zoom2/puzzle/btn2");
  run.wait(0.6f);
  EXPECT_TRUE(
      run.logged("zoom_container/zoom2/puzzle/btn2: ring slot 13 holds 0 tiles; the ring "
                 "does not turn"));
  EXPECT_EQ(run.piece(2, 10).local_position(), before);
  EXPECT_TRUE(run.world->shared<move_puzzle1::Shared>().move);
  // Other rings still turn, and the skip still works.
  run.tap("zoom_container/zoom2/puzzle/btn9");
  run.wait(0.6f);
  EXPECT_EQ(run.piece(2, 9).get<Property>()->val, 10);
  run.wait(10);
  ASSERT_TRUE(run.active("zoom_container/skip"));
  run.tap("zoom_container/skip");
  run.wait(0.15f);
  EXPECT_TRUE(run.global().code_arr[2]);
}

TEST(SecondHalf, LeavingDuringATurnFindsEveryTileHome) {
  DataFolder data;
  SecondRun run(data);
  run.open(2);
  const Vec3 home7 = run.piece(2, 7).local_position();
  run.tap("zoom_container/zoom2/puzzle/btn1");
  run.tap("zoom_container/zoom_close");
  run.wait(1);
  run.open(2);
  EXPECT_EQ(run.piece(2, 7).local_position(), home7);
  EXPECT_EQ(run.piece(2, 7).get<Property>()->val, 7);
  run.tap("zoom_container/zoom2/puzzle/btn1");
  run.wait(0.6f);
  EXPECT_EQ(run.piece(2, 7).get<Property>()->val, 8);
  const Vec2 home8 = run.piece(2, 8).get<Property>()->position;
  EXPECT_EQ(run.piece(2, 7).local_position(), (Vec3{home8.x, home8.y, 0}));
}

TEST(SecondHalf, RefusedAndReplacedPiecesGoBackToTheirLayerAndSize) {
  DataFolder data;
  SecondRun run(data);
  // empty1: the gap refuses itself; it does not stay raised.
  run.open(3);
  run.tap_at({-1.3f, 0, 0});
  run.wait(0.6f);
  EXPECT_EQ(run.order(3, 1), 50);
  run.tap("zoom_container/zoom_close");
  run.wait(0.3f);
  // swap_empty1: picking b2 after b1 puts b1 back at its size and layer.
  run.open(4);
  run.tap_at({-1.95f, 0, 0});
  run.wait(0.3f);
  EXPECT_GT(run.piece(4, 1).local_scale().x, 1.02f);
  run.tap_at({-0.65f, 0, 0});
  EXPECT_EQ(run.piece(4, 1).local_scale().x, 1.0f);
  EXPECT_EQ(run.order(4, 1), 50);
  EXPECT_EQ(run.order(4, 2), 55);
}

}  // namespace
}  // namespace lodge
