#include "puzzles/empty_puzzle.hpp"

#include <algorithm>

#include "engine/world.hpp"
#include "game/global.hpp"
#include "items/property.hpp"
#include "puzzles/solvable.hpp"

namespace lodge {

using puzzles::PuzzleData;
using puzzles::PuzzleFrame;
using puzzles::set_order;

namespace {

constexpr float kMoveSeconds = 0.4f;
constexpr float kCheckDelay = 0.5f;
constexpr float kRefusalDelay = 0.5f;

}  // namespace

namespace puzzles {

std::string gap_problem(const PuzzleData& d, int gap_piece, SearchResult* fewest) {
  const int n = d.total_objects;
  if (std::string why = answer_problem(d.ans_arr, n, n, true); !why.empty()) return why;
  std::vector<int> start(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) start[static_cast<std::size_t>(i - 1)] = i;
  std::vector<int> goal(d.ans_arr.begin(), d.ans_arr.begin() + n);
  if (start == goal) return "the start arrangement already solves the puzzle";
  // A press moves the piece on slot a into the gap on slot b when a's list names b.
  const unsigned gap = static_cast<unsigned>(gap_piece - 1);
  auto expand = [&](Packed s, auto&& out) {
    int g = 0;
    for (int k = 1; k <= n; ++k)
      if (packed_at(s, k) == gap) g = k;
    for (int a = 1; a <= n; ++a) {
      const auto& l = d.neighbours(a);
      if (a != g && std::find(l.begin(), l.end(), g) != l.end()) out(packed_swap(s, a, g));
    }
  };
  const Packed want = pack_pieces(goal);
  SearchResult r = search_forward(
      pack_pieces(start), expand, [&](Packed s) { return s == want; },
      fewest ? kFigureBudget : kSearchBudget);
  if (fewest) *fewest = r;
  if (r.outcome == SearchResult::Outcome::reached) return {};
  return "the answer cannot be reached: no moves into the gap lead there from the start (" +
         std::to_string(r.states) + " arrangements tried)";
}

}  // namespace puzzles

EmptyPuzzleRules::EmptyPuzzleRules(PuzzleFrame::SharedOf shared_of)
    : FramedPuzzle(data(), shared_of, {.preview = false}) {}

const PuzzleData& EmptyPuzzleRules::data() {
  static const PuzzleData d{.total_objects = 3,
                            .ans_arr = {1, 3, 2},
                            .main_arr = {{},
                                         {2, 3},
                                         {1, 3},
                                         {1, 2},
                                         {3, 1, 6},
                                         {3, 2},
                                         {4},
                                         {1, 2},
                                         {1, 2, 3, 4, 5, 6, 7},
                                         {8, 6},
                                         {5, 2, 6, 9}}};
  return d;
}

void EmptyPuzzleRules::describe(Fields& f) {
  describe_frame_of<EmptyPuzzleRules>(f);
  f.operation("move_enab_fun", &EmptyPuzzleRules::move_enab_fun);
}

std::string EmptyPuzzleRules::check() const {
  std::string report;
  if (!puzzles::pieces_in_place(*this, data().total_objects, report)) return report;
  Digest inputs = puzzles::proof_inputs("gap 1");
  puzzles::add_data(inputs, data()).add(empty_val);
  puzzles::add_problem(report, puzzles::recorded_proof(*this, inputs, [&] {
                         return puzzles::gap_problem(data(), empty_val);
                       }));
  return report;
}

std::string EmptyPuzzleRules::author_figures() const {
  return puzzles::author_figure([&] {
    puzzles::SearchResult fewest;
    puzzles::gap_problem(data(), empty_val, &fewest);
    return puzzles::fewest_moves_text(fewest);
  });
}

void EmptyPuzzleRules::start() {
  if (!frame_.global() || !frame_.prepare_pieces()) return;
  frame_.shared().mclip2 = frame_.piece(empty_val);
}

void EmptyPuzzleRules::update() {
  if (new_press_on_puzzle()) click_fun();
}

void EmptyPuzzleRules::click_fun() {
  puzzles::FrameShared& s = frame_.shared();
  Node* target = s.current_target.get();
  if (!target) return;
  if (frame_.is_skip(*target)) {
    frame_.skip_pressed();
    return;
  }
  Property* rec = PuzzleFrame::record_of(*target);
  Node* gap = s.mclip2.get();
  Property* gap_rec = gap ? PuzzleFrame::record_of(*gap) : nullptr;
  Global* g = frame_.global();
  if (!rec || !gap_rec || !g) return;
  set_order(*target, rec->sort_order);
  if (s.mclip1) return;
  s.move = false;
  g->Play_Sound("clk_snd");
  s.mclip1 = target;
  frame_.scale_Sequence = frame_.pop(*target);
  s.current_target = nullptr;
  set_order(*target, rec->sort_order + 5);
  s.temp_arr = data().neighbours(rec->val);
  const bool next_to_gap =
      std::find(s.temp_arr.begin(), s.temp_arr.end(), gap_rec->val) != s.temp_arr.end();
  if (next_to_gap || !data().move_condition) {
    g->Play_Sound("move_btn_snd");
    frame_.swap_places(*target, *gap, kMoveSeconds);
    invoke(&EmptyPuzzleRules::check_fun, kCheckDelay);
    return;
  }
  frame_.refuse_feedback({target});
  // The refused piece goes back to its own layer: left raised, it would hide its neighbours.
  set_order(*target, rec->sort_order);
  s.mclip1 = nullptr;
  invoke(&EmptyPuzzleRules::move_enab_fun, kRefusalDelay);
}

void EmptyPuzzleRules::check_fun() {
  const bool skip = frame_.take_skip();
  puzzles::FrameShared& s = frame_.shared();
  int count = 0;
  if (!skip) {
    Node* moved = s.mclip1.get();
    Node* gap = s.mclip2.get();
    Property* a = moved ? PuzzleFrame::record_of(*moved) : nullptr;
    Property* b = gap ? PuzzleFrame::record_of(*gap) : nullptr;
    if (a && b) {
      std::swap(a->val, b->val);
      set_order(*gap, b->sort_order);
      s.mclip1 = nullptr;
    }
    std::vector<Property*> recs;
    if (!frame_.records(recs)) return;
    for (std::size_t i = 0; i < recs.size(); ++i) count += recs[i]->val == data().ans_arr[i];
    world().log().info(PuzzleFrame::vals_text(recs));
    world().log().info("cnt..." + std::to_string(count));
  }
  if (skip || count >= data().total_objects) {
    frame_.solve();
    return;
  }
  move_enab_fun();
}

void EmptyPuzzleRules::on_disable() {
  // The gap stays the same node: it is back on its home slot with every other piece.
  Node* gap = frame_.shared().mclip2.get();
  frame_.reset_pieces();
  frame_.shared().mclip2 = gap;
}

}  // namespace lodge
