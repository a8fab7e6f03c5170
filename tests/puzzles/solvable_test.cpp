#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/behaviours.hpp"
#include "backends/common/memory_log.hpp"
#include "engine/scene_loader.hpp"
#include "engine/world.hpp"
#include "puzzles/count_equal_swap.hpp"
#include "puzzles/solvable.hpp"
#include "puzzles/swap_puzzle.hpp"

namespace lodge {
namespace {

using puzzles::PuzzleData;
using puzzles::SearchResult;
using Outcome = SearchResult::Outcome;

std::vector<int> home(int n) {
  std::vector<int> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

TEST(Solvable, TheSearchFindsTheFewestExchangesOfEachSwapPicture) {
  struct Case {
    const PuzzleData& data;
    int moves;
  };
  const Case cases[] = {{Swap_Puzzle1::data(), 11},
                        {Swap_Puzzle2::data(), 8},
                        {Swap_Puzzle3::data(), 11},
                        {Swap_Puzzle4::data(), 7}};
  for (const Case& c : cases) {
    SearchResult r = puzzles::fewest_exchanges(c.data, home(c.data.total_objects), c.data.ans_arr);
    EXPECT_EQ(r.outcome, Outcome::reached);
    EXPECT_EQ(r.moves, c.moves) << c.data.total_objects << " pieces";
  }
}

// `lodge check`'s figure: a search cut short by its budget claims only a bound it has proved,
// which grows with the budget and stays below the true fewest.
TEST(Solvable, AFigureCutShortByItsBudgetGivesABoundBelowTheFewest) {
  const PuzzleData& d = Swap_Puzzle1::data();
  int last = -1;
  for (std::size_t budget : {20u, 200u, 2000u}) {
    SearchResult r = puzzles::fewest_exchanges(d, home(d.total_objects), d.ans_arr, true, budget);
    ASSERT_EQ(r.outcome, Outcome::too_large) << budget;
    EXPECT_LT(r.more_than, 11) << budget;
    EXPECT_GE(r.more_than, last) << budget;
    last = r.more_than;
    EXPECT_EQ(puzzles::fewest_moves_text(r).rfind(
                  "fewest moves: more than " + std::to_string(r.more_than), 0),
              0u);
  }
  EXPECT_EQ(
      puzzles::fewest_moves_text(puzzles::fewest_exchanges(d, home(d.total_objects), d.ans_arr)),
      "fewest moves: 11");
}

TEST(Solvable, TheNumberSquareIsEightExchangesFromItsStart) {
  const PuzzleData& d = Count_Equal_Swap::data();
  const auto pairs = puzzles::exchange_pairs(d, 9, true);
  auto expand = [&pairs](puzzles::Packed s, auto&& out) {
    for (auto [a, b] : pairs) out(puzzles::packed_swap(s, a, b));
  };
  auto solved = [](puzzles::Packed s) {
    std::array<int, 10> g{};
    for (int k = 1; k <= 9; ++k)
      g[static_cast<std::size_t>(k)] = static_cast<int>(puzzles::packed_at(s, k)) + 1;
    return Count_Equal_Swap::sums_hold(g);
  };
  SearchResult r = puzzles::search_forward(puzzles::pack_pieces(home(9)), expand, solved,
                                           puzzles::kSearchBudget);
  EXPECT_EQ(r.outcome, Outcome::reached);
  EXPECT_EQ(r.moves, 8);
  // The two squares of the rules: one is a magic square, the other only adds up by rows and
  // columns.
  EXPECT_TRUE(Count_Equal_Swap::sums_hold({0, 2, 7, 6, 9, 5, 1, 4, 3, 8}));
  EXPECT_TRUE(Count_Equal_Swap::sums_hold({0, 1, 5, 9, 6, 7, 2, 8, 3, 4}));
  EXPECT_FALSE(Count_Equal_Swap::sums_hold({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(Count_Equal_Swap::answers().size(), 72u);
}

TEST(Solvable, ExchangeProofsNameWhatCannotBeWon) {
  PuzzleData two_pairs{4, {}, {{}, {2}, {1}, {4}, {3}}, 0, 0, 0, "", true};
  // Thirteen pieces in two rows that never meet: the proof goes by which slots exchanges can
  // join, however many arrangements there are.
  PuzzleData two_rows{13, {}, {{}}, 0, 0, 0, "", true};
  for (int k = 1; k <= 13; ++k) {
    std::vector<int> nb;
    if (k != 1 && k != 7) nb.push_back(k - 1);
    if (k != 6 && k != 13) nb.push_back(k + 1);
    two_rows.main_arr.push_back(nb);
  }
  std::vector<int> crossing = home(13);
  std::swap(crossing[0], crossing[12]);
  std::vector<int> within = home(13);
  std::swap(within[0], within[5]);
  std::swap(within[6], within[12]);
  struct Case {
    const PuzzleData& data;
    std::vector<int> start, goal;
    std::string problem;  // "" for a puzzle that can be won
  };
  const Case cases[] = {
      {two_pairs, home(4), {2, 1, 4, 3}, ""},
      {two_pairs, home(4), {3, 2, 1, 4}, "piece b1 would have to go from slot 1 to slot 3"},
      {two_pairs, home(4), home(4), "the start arrangement already solves the puzzle"},
      {two_pairs, home(4), {2, 2, 4, 3}, "two pieces on slot 2"},
      {two_pairs, home(4), {5, 1, 4, 3}, "only slots 1 to 4"},
      {two_pairs, home(4), {2, 1}, "names 2 slots for 4 pieces"},
      {two_rows, home(13), crossing, "piece b1 would have to go from slot 1 to slot 13"},
      {two_rows, home(13), within, ""},
      {Swap_Puzzle_No_crop::data(),
       std::vector<int>(Swap_Puzzle_No_crop::change_arr.begin(),
                        Swap_Puzzle_No_crop::change_arr.end()),
       home(12), ""},
  };
  for (const Case& c : cases) {
    std::string why = puzzles::exchange_problem(c.data, c.start, c.goal);
    if (c.problem.empty())
      EXPECT_EQ(why, "");
    else
      EXPECT_NE(why.find(c.problem), std::string::npos) << why;
  }
}

// The proofs decide by structure; a search over every arrangement must agree with them on
// every answer of small tables: connected, split in two, with a slot nobody reaches, and
// (for the group proof) with a turn of three slots beside the exchanges.
TEST(Solvable, StructuralProofsAgreeWithASearchOnEveryAnswer) {
  const std::vector<std::vector<std::vector<int>>> tables = {
      {{}, {2}, {3}, {4}, {5}, {}},    // a row
      {{}, {2}, {1}, {4, 5}, {}, {}},  // two parts
      {{}, {2, 3}, {}, {4}, {}, {}},   // slot 5 alone
      {{}, {}, {}, {}, {}, {}},        // nothing exchanges
  };
  for (std::size_t t = 0; t < tables.size(); ++t) {
    PuzzleData d{5, {}, tables[t], 0, 0, 0, "", true};
    const auto pairs = puzzles::exchange_pairs(d, 5, true);
    for (const std::vector<int>& ring : {std::vector<int>{}, std::vector<int>{1, 3, 5}}) {
      std::vector<puzzles::Perm> moves;
      for (auto [a, b] : pairs) moves.push_back(puzzles::cycle_perm({a, b}));
      if (!ring.empty()) moves.push_back(puzzles::cycle_perm(ring));
      const puzzles::PermGroup group(5, moves);
      auto expand = [&](puzzles::Packed s, auto&& out) {
        for (auto [a, b] : pairs) out(puzzles::packed_swap(s, a, b));
        if (ring.empty()) return;
        puzzles::Packed r = s;
        for (std::size_t i = 0; i < ring.size(); ++i)
          r = puzzles::packed_with(r, ring[(i + 1) % ring.size()], puzzles::packed_at(s, ring[i]));
        out(r);
      };
      std::vector<int> goal = home(5);
      do {
        const puzzles::Packed from = puzzles::pack_pieces(home(5)), to = puzzles::pack_pieces(goal);
        SearchResult r = puzzles::search_forward(
            from, expand, [&](puzzles::Packed s) { return s == to; }, puzzles::kSearchBudget);
        const bool reached = r.outcome == Outcome::reached;
        if (ring.empty() && goal != home(5)) {
          EXPECT_EQ(puzzles::exchange_problem(d, home(5), goal).empty(), reached) << "table " << t;
        }
        auto stuck = puzzles::orbit_short_of_goal(group, from, to);
        if (stuck) {
          EXPECT_EQ(stuck->empty(), reached) << "table " << t << " ring " << ring.size();
        }
      } while (std::next_permutation(goal.begin(), goal.end()));
    }
  }
}

// A scene of one puzzle node "p" with pieces b1 … bN placed in a 3 × 3 grid.
nlohmann::json puzzle_scene(const std::string& type, int pieces) {
  nlohmann::json kids = nlohmann::json::array();
  for (int i = 1; i <= pieces; ++i) {
    const int r = (i - 1) / 3, c = (i - 1) % 3;
    kids.push_back({{"name", puzzles::piece_name(i)},
                    {"position", {1.2 * (c - 1), 1.2 * (1 - r)}},
                    {"collider", {{"size", {1, 1}}}}});
  }
  nlohmann::json p = {{"name", "p"}, {"behaviours", {{{"type", type}}}}, {"children", kids}};
  return {{"root", {{"name", "S"}, {"children", {{{"name", "view"}, {"children", {p}}}}}}}};
}

std::vector<std::string> problems_of(const nlohmann::json& scene) {
  MemoryLog log;
  BehaviourRegistry registry;
  register_behaviours(registry);
  World world(log, registry);
  std::vector<std::string> out;
  for (auto& p : load_scene_text(world, scene.dump(), "scene.json", ".").problems)
    out.push_back(p.text());
  return out;
}

void give_records(nlohmann::json& scene, const std::vector<std::pair<const char*, int>>& values) {
  auto& kids = scene["root"]["children"][0]["children"][0]["children"];
  for (std::size_t i = 0; i < kids.size() && i < values.size(); ++i)
    kids[i]["behaviours"] = {{{"type", "Property"}, {values[i].first, values[i].second}}};
}

TEST(Solvable, AScenePuzzleThatCannotBeWonDoesNotLoad) {
  auto missing = puzzle_scene("Swap_Puzzle1", 8);
  auto twice = puzzle_scene("Swap_Puzzle2", 7);
  twice["root"]["children"].push_back(twice["root"]["children"][0]);
  twice["root"]["children"][1]["name"] = "view2";
  auto three_of_a_key = puzzle_scene("FindSame", 10);
  give_records(three_of_a_key, {{"pos", 1},
                                {"pos", 1},
                                {"pos", 1},
                                {"pos", 2},
                                {"pos", 2},
                                {"pos", 3},
                                {"pos", 3},
                                {"pos", 4},
                                {"pos", 4},
                                {"pos", 5}});
  auto no_sum = puzzle_scene("count_puzzle", 9);
  give_records(no_sum, {{"pro", 9},
                        {"pro", 9},
                        {"pro", 9},
                        {"pro", 9},
                        {"pro", 9},
                        {"pro", 9},
                        {"pro", 9},
                        {"pro", 9},
                        {"pro", 9}});
  // Middle row 4 + 1 + 6 and middle column 2 + 1 + 8 from the start.
  auto solved_at_start = puzzle_scene("count_puzzle", 9);
  give_records(solved_at_start, {{"pro", 3},
                                 {"pro", 2},
                                 {"pro", 5},
                                 {"pro", 4},
                                 {"pro", 1},
                                 {"pro", 6},
                                 {"pro", 7},
                                 {"pro", 8},
                                 {"pro", 9}});
  auto no_picture = puzzle_scene("Swap_Puzzle_No_crop", 12);
  struct Case {
    nlohmann::json scene;
    std::string node, problem;
  };
  const Case cases[] = {
      {missing, "view/p", "it lacks b9"},
      {twice, "view2/p", "Swap_Puzzle2 is placed 2 times in the scene (first at view/p)"},
      {three_of_a_key, "view/p", "pair key 1 is on 3 cards (b1, b2, b3)"},
      {three_of_a_key, "view/p", "pair key 5 is on 1 card (b10)"},
      {no_sum, "view/p", "no arrangement of the pieces' numbers"},
      {solved_at_start, "view/p", "the start arrangement already adds up to 11 and 11"},
      {no_picture, "view/p", "swap_image names no picture"},
      {no_picture, "view/p", "b1 needs a sprite mask"},
  };
  for (const Case& c : cases) {
    auto problems = problems_of(c.scene);
    bool found = false;
    for (const auto& p : problems)
      found |= p.find("\"" + c.node + "\"") != std::string::npos &&
               p.find(c.problem) != std::string::npos;
    EXPECT_TRUE(found) << c.problem << "; problems: " << ::testing::PrintToString(problems);
  }
  // Pieces in place and a winnable answer: no problem at all.
  EXPECT_EQ(problems_of(puzzle_scene("Swap_Puzzle1", 9)), std::vector<std::string>{});
  auto pairs = puzzle_scene("FindSame", 10);
  give_records(pairs, {{"pos", 1},
                       {"pos", 2},
                       {"pos", 3},
                       {"pos", 4},
                       {"pos", 5},
                       {"pos", 1},
                       {"pos", 2},
                       {"pos", 3},
                       {"pos", 4},
                       {"pos", 5}});
  auto problems = problems_of(pairs);
  ASSERT_EQ(problems.size(), 1u);  // the faces are missing, and nothing else
  EXPECT_NE(problems[0].find("b1 needs a child \"ans\""), std::string::npos) << problems[0];
  EXPECT_EQ(problems[0].find("pair key"), std::string::npos) << problems[0];
}

}  // namespace
}  // namespace lodge
