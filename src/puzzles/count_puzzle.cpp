#include "puzzles/count_puzzle.hpp"

#include <algorithm>

#include "engine/world.hpp"
#include "game/global.hpp"
#include "items/property.hpp"
#include "puzzles/solvable.hpp"

namespace lodge {

using puzzles::piece_name;

using puzzles::PuzzleData;
using puzzles::PuzzleFrame;

count_puzzle::count_puzzle()
    : FramedPuzzle(data(), puzzles::shared_in<Shared>,
                   {.advert_hint = false, .preview = false, .skip_button = false}) {}

const PuzzleData& count_puzzle::data() {
  static const PuzzleData d{.total_objects = 9, .move_condition = false};
  return d;
}

void count_puzzle::describe(Fields& f) {
  describe_frame_of<count_puzzle>(f);
}

std::string count_puzzle::check() const {
  std::string report;
  const int n = data().total_objects;
  if (!puzzles::pieces_in_place(*this, n, report)) return report;
  // Slot k is the home of piece k; exchanges move the numbers between homes. A home counts in
  // the row when its y is exactly 0 and in the column when its x is.
  std::vector<int> numbers;
  unsigned row_slots = 0, column_slots = 0;
  for (int k = 1; k <= n; ++k) {
    const Node* p = node().child(piece_name(k));
    const Property* rec = p->get<Property>();
    numbers.push_back(rec ? rec->pro : 0);
    const Vec3 at = p->local_position();
    if (at.y == 0) row_slots |= 1u << k;
    if (at.x == 0) column_slots |= 1u << k;
  }
  auto sums_hold = [&](const std::vector<int>& on_slot) {
    int row = 0, column = 0;
    for (int k = 1; k <= n; ++k) {
      const int number = on_slot[static_cast<std::size_t>(k - 1)];
      if (row_slots & (1u << k)) row += number;
      if (column_slots & (1u << k)) column += number;
    }
    return row == kSum && column == kSum;
  };
  if (sums_hold(numbers)) {
    puzzles::add_problem(report, "the start arrangement already adds up to 11 and 11");
    return report;
  }
  // Any two pieces exchange, and exchanges make every order of the numbers, so the puzzle can
  // be won exactly when some order adds up.
  Digest inputs = puzzles::proof_inputs("count 1");
  inputs.add(numbers).add(row_slots).add(column_slots);
  puzzles::add_problem(report, puzzles::recorded_proof(*this, inputs, [&] {
                         std::vector<int> order = numbers;
                         std::sort(order.begin(), order.end());
                         bool some = false;
                         do some = sums_hold(order);
                         while (!some && std::next_permutation(order.begin(), order.end()));
                         return std::string(some ? ""
                                                 : "no arrangement of the pieces' numbers (their "
                                                   "records' pro) gives 11 in the middle row "
                                                   "(local y 0) and 11 in the middle column "
                                                   "(local x 0)");
                       }));
  return report;
}

void count_puzzle::start() {
  if (frame_.global()) frame_.prepare_pieces();
}

void count_puzzle::update() {
  if (frame_.new_press()) click_fun();
}

void count_puzzle::click_fun() {
  world().log().info("hitttt");
  puzzles::FrameShared& s = frame_.shared();
  Node* target = s.current_target.get();
  if (!target || !PuzzleFrame::record_of(*target)) return;
  if (!s.mclip1)
    frame_.select(*target);
  else if (s.mclip1.get() != target)
    frame_.exchange(*target, false);
}

void count_puzzle::check_fun() {
  // The raised sorting orders stay: the pieces moved last are drawn on top.
  frame_.book_exchange(false);
  int row = 0, column = 0;
  for (int i = 1; i <= data().total_objects; ++i) {
    Node* p = frame_.piece(i);
    Property* rec = p ? PuzzleFrame::record_of(*p) : nullptr;
    if (!rec) return;
    const Vec3 at = p->local_position();
    if (at.y == 0) row += rec->pro;
    if (at.x == 0) column += rec->pro;
  }
  world().log().info("cnt..." + std::to_string(row) + "..." + std::to_string(column));
  if (row == kSum && column == kSum) {
    frame_.show_in_room();
    frame_.verdict(true);
    return;
  }
  frame_.shared().move = true;
}

void count_puzzle::on_disable() {
  frame_.reset_pieces(false);
}

}  // namespace lodge
