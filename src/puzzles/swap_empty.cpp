#include "puzzles/swap_empty.hpp"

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
constexpr int kMovable = 1;
constexpr int kFree = 0;

bool listed(const std::vector<int>& l, int v) {
  return std::find(l.begin(), l.end(), v) != l.end();
}

}  // namespace

namespace puzzles {

int free_cell_count(const PuzzleData& d, const std::vector<int>& kinds,
                    const std::vector<int>& slots) {
  const std::size_t n = slots.size();
  int count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (kinds[i] != kFree) {
      count += slots[i] == d.ans_arr[i];
      continue;
    }
    for (std::size_t j = 0; j < n; ++j)
      if (kinds[j] == kFree && slots[i] == d.ans_arr[j]) {
        ++count;
        break;
      }
  }
  return count;
}

std::string free_cell_problem(const PuzzleData& d, const std::vector<int>& kinds,
                              SearchResult* fewest) {
  const int n = d.total_objects;
  // The search below finds an answer that gives one slot twice unreachable; only slots off
  // the board are a problem of their own.
  if (std::string why = answer_problem(d.ans_arr, n, n, false); !why.empty()) return why;
  // Slot k holds the kind of what stands there: a movable piece by its number, free cells
  // alike (0), anything else fixed (15).
  auto code = [&](int i) -> unsigned {
    const int k = kinds[static_cast<std::size_t>(i - 1)];
    return k == kMovable ? static_cast<unsigned>(i) : k == kFree ? 0u : 15u;
  };
  Packed start = 0, goal = 0;
  for (int i = 1; i <= n; ++i) {
    start = packed_with(start, i, code(i));
    goal = packed_with(goal, d.ans_arr[static_cast<std::size_t>(i - 1)], code(i));
  }
  if (start == goal) return "the start arrangement already solves the puzzle";
  auto expand = [&](Packed s, auto&& out) {
    for (int a = 1; a <= n; ++a) {
      const unsigned v = packed_at(s, a);
      if (v == 0 || v == 15) continue;  // only a movable piece is held
      for (int b : d.neighbours(a))
        if (b >= 1 && b <= n && packed_at(s, b) == 0) out(packed_swap(s, a, b));
    }
  };
  SearchResult r = search_forward(
      start, expand, [&](Packed s) { return s == goal; }, fewest ? kFigureBudget : kSearchBudget);
  if (fewest) *fewest = r;
  if (r.outcome == SearchResult::Outcome::reached) return {};
  return "the answer cannot be reached: no moves into free cells lead there from the start (" +
         std::to_string(r.states) + " arrangements tried)";
}

}  // namespace puzzles

SwapEmptyRules::SwapEmptyRules(PuzzleFrame::SharedOf shared_of)
    : FramedPuzzle(data(), shared_of, {}) {}

const PuzzleData& SwapEmptyRules::data() {
  static const PuzzleData d{.total_objects = 4,
                            .ans_arr = {2, 1, 4, 3},
                            .main_arr = {{},
                                         {2, 3, 4},
                                         {1, 3, 4},
                                         {2, 1, 4},
                                         {1, 2, 3},
                                         {7},
                                         {16, 10},
                                         {5, 8},
                                         {14, 7},
                                         {10},
                                         {9, 6},
                                         {4, 12},
                                         {11, 18},
                                         {18, 14},
                                         {13, 15, 8},
                                         {14, 16},
                                         {15, 17, 6},
                                         {1, 16, 18},
                                         {12, 13, 17}}};
  return d;
}

void SwapEmptyRules::describe(Fields& f) {
  describe_frame_of<SwapEmptyRules>(f);
  f.operation("move_enab_fun", &SwapEmptyRules::move_enab_fun);
}

std::string SwapEmptyRules::check() const {
  std::string report;
  const int n = data().total_objects;
  if (!puzzles::pieces_in_place(*this, n, report)) return report;
  const std::vector<int> kinds = piece_kinds();
  Digest inputs = puzzles::proof_inputs("free cells 1");
  puzzles::add_data(inputs, data()).add(kinds);
  puzzles::add_problem(report, puzzles::recorded_proof(*this, inputs, [&] {
                         return puzzles::free_cell_problem(data(), kinds);
                       }));
  return report;
}

std::vector<int> SwapEmptyRules::piece_kinds() const {
  // The start step makes b1 and b2 movable; a record the scene gives a later piece keeps its
  // kind, and a piece without one is a free cell.
  std::vector<int> kinds;
  for (int i = 1; i <= data().total_objects; ++i) {
    const Property* rec = PuzzleFrame::record_of(*node().child(puzzles::piece_name(i)));
    kinds.push_back(i <= 2 ? kMovable : rec ? rec->pro : kFree);
  }
  return kinds;
}

std::string SwapEmptyRules::author_figures() const {
  if (!puzzles::missing_pieces(node(), data().total_objects).empty()) return {};
  return puzzles::author_figure([&] {
    puzzles::SearchResult fewest;
    puzzles::free_cell_problem(data(), piece_kinds(), &fewest);
    return puzzles::fewest_moves_text(fewest);
  });
}

void SwapEmptyRules::start() {
  if (!frame_.global() || !frame_.prepare_pieces()) return;
  for (int i = 1; i <= 2 && i <= data().total_objects; ++i)
    if (Property* rec = frame_.record(i)) rec->pro = kMovable;
}

void SwapEmptyRules::update() {
  if (new_press_on_puzzle()) click_fun();
}

void SwapEmptyRules::click_fun() {
  puzzles::FrameShared& s = frame_.shared();
  Node* target = s.current_target.get();
  if (!target) return;
  if (frame_.is_skip(*target)) {
    frame_.skip_pressed();
    return;
  }
  if (frame_.is_view(*target)) {
    frame_.view_pressed();
    return;
  }
  Property* rec = PuzzleFrame::record_of(*target);
  Global* g = frame_.global();
  if (!rec || !g) return;
  if (rec->pro == kMovable) {
    // The piece held before goes back to its own size and layer.
    frame_.stop_pulse();
    if (Node* before = s.mclip1.get())
      if (Property* b = PuzzleFrame::record_of(*before)) set_order(*before, b->sort_order);
    target->set_local_scale({rec->scale.x, rec->scale.y, 0});
    set_order(*target, rec->sort_order);
    frame_.select(*target);  // the click, the pulse, raised by 5
    return;
  }
  Node* held = s.mclip1.get();
  Property* h = held ? PuzzleFrame::record_of(*held) : nullptr;
  if (rec->pro != kFree || !h) return;
  s.move = false;
  s.mclip2 = target;
  held->set_local_scale({h->scale.x, h->scale.y, 0});
  s.temp_arr = data().neighbours(h->val);
  if (listed(s.temp_arr, rec->val) || !data().move_condition) {
    g->Play_Sound("move_btn_snd");
    swap_Sequence = frame_.pop(*held);
    frame_.swap_places(*held, *target, kMoveSeconds);
    invoke(&SwapEmptyRules::check_fun, kCheckDelay);
    return;
  }
  frame_.refuse_feedback({held, target});
  set_order(*target, rec->sort_order);
  s.mclip2 = nullptr;
  invoke(&SwapEmptyRules::move_enab_fun, kRefusalDelay);
}

void SwapEmptyRules::check_fun() {
  const bool skip = frame_.take_skip();
  puzzles::FrameShared& s = frame_.shared();
  std::string text;
  int count = 0;
  if (!skip) {
    Node* held = s.mclip1.get();
    Node* cell = s.mclip2.get();
    Property* a = held ? PuzzleFrame::record_of(*held) : nullptr;
    Property* b = cell ? PuzzleFrame::record_of(*cell) : nullptr;
    if (a && b) {
      std::swap(a->val, b->val);
      set_order(*cell, b->sort_order);
      s.mclip2 = nullptr;  // the held piece stays held, pulsing and raised
    }
    std::vector<Property*> recs;
    if (!frame_.records(recs)) return;
    text = PuzzleFrame::vals_text(recs);
    std::vector<int> kinds, slots;
    for (const Property* r : recs) {
      kinds.push_back(r->pro);
      slots.push_back(r->val);
    }
    count = puzzles::free_cell_count(data(), kinds, slots);
  }
  world().log().info("ans..." + text);
  world().log().info("cnt..." + std::to_string(count));
  frame_.verdict(skip || count >= data().total_objects);
}

void SwapEmptyRules::on_disable() {
  if (frame_.reset_pieces()) swap_Sequence.kill();
}

}  // namespace lodge
