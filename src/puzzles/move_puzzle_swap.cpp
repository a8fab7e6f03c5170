#include "puzzles/move_puzzle_swap.hpp"

#include "engine/world.hpp"
#include "game/global.hpp"
#include "items/property.hpp"
#include "puzzles/solvable.hpp"

namespace lodge {

using puzzles::PuzzleData;
using puzzles::PuzzleFrame;

namespace {
constexpr float kRingSeconds = 0.5f;
}  // namespace

namespace puzzles {

std::string ring_swap_problem(const PuzzleData& d, const std::vector<int>& ring,
                              const std::vector<int>& targets, SearchResult* fewest) {
  const int n = d.total_objects;
  const int counted = static_cast<int>(targets.size());
  if (std::string why = answer_problem(targets, counted, n, true, "the win rule"); !why.empty())
    return why;
  // Slot k holds each counted piece by its number and every other piece alike (0).
  Packed start = 0, goal = 0;
  for (int k = 1; k <= counted; ++k) {
    start = packed_with(start, k, static_cast<unsigned>(k));
    goal = packed_with(goal, targets[static_cast<std::size_t>(k - 1)], static_cast<unsigned>(k));
  }
  if (start == goal) return "the start arrangement already solves the puzzle";
  const auto pairs = exchange_pairs(d, n, true);
  std::vector<Perm> moves;
  for (auto [a, b] : pairs) moves.push_back(cycle_perm({a, b}));
  if (!ring.empty()) moves.push_back(cycle_perm(ring));
  bool proved = false;
  if (auto stuck = orbit_short_of_goal(PermGroup(n, moves), start, goal)) {
    if (!stuck->empty())
      return "the win rule cannot be met: no exchanges" +
             std::string(ring.empty() ? "" : " or turns") + " lead there from the start";
    if (!fewest) return {};
    proved = true;
  }
  auto expand = [&](Packed s, auto&& out) {
    for (auto [a, b] : pairs) out(packed_swap(s, a, b));
    if (ring.empty()) return;
    Packed t = s;
    for (std::size_t i = 0; i < ring.size(); ++i)
      t = packed_with(t, ring[(i + 1) % ring.size()], packed_at(s, ring[i]));
    out(t);
  };
  SearchResult r = search_forward(
      start, expand, [&](Packed s) { return s == goal; }, fewest ? kFigureBudget : kSearchBudget);
  if (fewest) *fewest = r;
  if (proved || r.outcome == SearchResult::Outcome::reached) return {};
  return "the win rule cannot be met: no exchanges" + std::string(ring.empty() ? "" : " or turns") +
         " lead there from the start (" + std::to_string(r.states) + " arrangements tried)";
}

}  // namespace puzzles

Move_Puzzle_Swap::Move_Puzzle_Swap()
    : FramedPuzzle(data(), puzzles::shared_in<Shared>, {.preview_first_half = 0.5f}) {}

Move_Puzzle_Swap::Shared& Move_Puzzle_Swap::shared() const {
  return world().shared<Shared>();
}

const PuzzleData& Move_Puzzle_Swap::data() {
  // Slot 1's list is the ring itself; the others list the slots beside them in their row. The
  // test reads the held piece's list only, so slot 2 reaches slot 1 but not the other way.
  static const PuzzleData d{.total_objects = 12,
                            .ans_arr = {12, 7, 9, 6, 4, 5},
                            .main_arr = {{},
                                         {7, 8, 9, 12, 11, 10, 7},
                                         {1, 3},
                                         {2},
                                         {5},
                                         {4, 6},
                                         {5},
                                         {8},
                                         {7, 9},
                                         {8},
                                         {11},
                                         {10, 12},
                                         {11},
                                         {4, 5, 6},
                                         {4, 5, 6},
                                         {4, 5, 6}}};
  return d;
}

void Move_Puzzle_Swap::describe(Fields& f) {
  describe_frame_of<Move_Puzzle_Swap>(f);
  f.operation("move_fun", &Move_Puzzle_Swap::move_fun);
}

std::string Move_Puzzle_Swap::check() const {
  std::string report;
  const int n = data().total_objects;
  if (!puzzles::pieces_in_place(*this, n, report)) return report;
  const std::vector<int> ring = turned_ring(&report);
  std::vector<int> targets(target_slots.begin(), target_slots.end());
  Digest inputs = puzzles::proof_inputs("ring and exchanges 2");
  puzzles::add_data(inputs, data()).add(ring).add(targets);
  puzzles::add_problem(report, puzzles::recorded_proof(*this, inputs, [&] {
                         return puzzles::ring_swap_problem(data(), ring, targets);
                       }));
  return report;
}

std::vector<int> Move_Puzzle_Swap::turned_ring(std::string* report) const {
  bool button = false;
  for (std::size_t i = 0; i < node().child_count(); ++i) {
    const Node& c = *node().child(i);
    if (c.name().find("btn") == std::string::npos) continue;
    if (c.get<Property>() && c.collider())
      button = true;
    else if (report)
      puzzles::add_problem(*report, c.name() +
                                        " needs a Property record and a collider from the "
                                        "scene to turn the ring");
  }
  if (!button) return {};
  return std::vector<int>(move_arr1.begin(), move_arr1.end() - 1);
}

std::string Move_Puzzle_Swap::author_figures() const {
  if (!puzzles::missing_pieces(node(), data().total_objects).empty()) return {};
  return puzzles::author_figure([&] {
    puzzles::SearchResult fewest;
    puzzles::ring_swap_problem(data(), turned_ring(nullptr),
                               std::vector<int>(target_slots.begin(), target_slots.end()), &fewest);
    return puzzles::fewest_moves_text(fewest);
  });
}

void Move_Puzzle_Swap::start() {
  if (frame_.global()) frame_.prepare_pieces();
}

void Move_Puzzle_Swap::update() {
  if (new_press_on_puzzle()) click_fun();
}

void Move_Puzzle_Swap::click_fun() {
  Node* t = frame_.shared().current_target.get();
  if (!t) return;
  if (!frame_.is_skip(*t) && t->name().find("btn") != std::string::npos) {
    Global* g = frame_.global();
    if (!g) return;
    shared().count1 = 1;
    g->Play_Sound("clk_snd");
    for (int i = 1; i <= data().total_objects; ++i)
      if (Property* r = frame_.record(i)) r->pro = 1;
    move_fun();
    return;
  }
  frame_.click_fun(*t);
}

void Move_Puzzle_Swap::move_fun() {
  Shared& s = shared();
  const int entries = static_cast<int>(move_arr1.size());
  while (true) {
    world().log().info("000000000000" + std::to_string(s.count1) + "....." +
                       std::to_string(entries));
    if (s.count1 >= entries) {
      world().log().info("2222222222222");
      invoke(&Move_Puzzle_Swap::check_fun, kRingSeconds);
      return;
    }
    world().log().info("11111111111");
    s.move = false;
    const int from = move_arr1[static_cast<std::size_t>(s.count1 - 1)];
    Property* moving = nullptr;
    Node* node_moving = nullptr;
    for (int i = 1; i <= data().total_objects && !moving; ++i) {
      Node* p = frame_.piece(i);
      Property* r = p ? PuzzleFrame::record_of(*p) : nullptr;
      if (r && r->val == from && r->pro == 1) moving = r, node_moving = p;
    }
    if (!moving) {
      // A ring slot without its piece: the turn stops, and presses come back.
      world().log().error(node().path() + ": no piece on ring slot " + std::to_string(from));
      s.move = true;
      return;
    }
    ++s.count1;
    const int to = move_arr1[static_cast<std::size_t>(s.count1 - 1)];
    moving->val = to;
    moving->pro = 2;
    Property* home = frame_.record(to);
    if (home)
      world().tweens().local_move(*node_moving, {home->position.x, home->position.y, 0},
                                  kRingSeconds);
  }
}

void Move_Puzzle_Swap::check_fun() {
  const bool skip = frame_.take_skip();
  std::string text;
  int count = 0;
  if (!skip) {
    frame_.book_exchange();
    // Always the first six, whatever the piece count.
    std::vector<Property*> recs;
    if (!frame_.records(recs, 6)) return;
    text = PuzzleFrame::vals_text(recs);
    for (std::size_t j = 0; j < recs.size(); ++j) count += recs[j]->val == target_slots[j];
  }
  world().log().info(text);
  world().log().info("cnt..." + std::to_string(count));
  frame_.verdict(skip || count >= 6);
}

}  // namespace lodge
