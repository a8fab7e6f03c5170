#include "puzzles/swap_puzzle.hpp"

#include "engine/world.hpp"
#include "game/global.hpp"
#include "items/property.hpp"
#include "puzzles/solvable.hpp"
#include "rooms/view_rules.hpp"

namespace lodge {

using puzzles::piece_name;

using puzzles::PuzzleData;
using puzzles::PuzzleFrame;

namespace {

// The four pictures: a 3 × 3 grid, six around a centre, nine irregular places, a row of five.
// Each answer needs its clue (seen_val), removes the object that showed it, and two of them
// reveal the clue of a later lock.
const PuzzleData& swap_data(int k) {
  static const std::array<PuzzleData, 4> table = {{
      {.total_objects = 9,
       .ans_arr = {7, 8, 9, 5, 4, 2, 1, 6, 3},
       .main_arr = {{},
                    {2, 4},
                    {1, 3, 5},
                    {2, 6},
                    {1, 5, 7},
                    {4, 6, 2, 8},
                    {5, 3, 9},
                    {4, 8},
                    {5, 7, 9},
                    {8, 6}},
       .seen_val = 1,
       .iobj_remove = 5},
      {.total_objects = 7,
       .ans_arr = {7, 6, 4, 5, 3, 2, 1},
       .main_arr = {{},
                    {2, 5, 4},
                    {1, 3, 5},
                    {2, 5, 6},
                    {1, 5, 7},
                    {1, 2, 3, 4, 6, 7},
                    {3, 5, 7},
                    {4, 6, 5}},
       .seen_val = 2,
       .iobj_remove = 10},
      {.total_objects = 9,
       .ans_arr = {4, 6, 7, 1, 9, 2, 3, 5, 8},
       .main_arr = {{},
                    {2, 3},
                    {1, 3, 4},
                    {1, 2, 5, 6},
                    {2, 5, 7, 8},
                    {3, 4, 6},
                    {3, 5, 8},
                    {4, 8, 9},
                    {4, 6, 7, 9},
                    {7, 8}},
       .seen_val = 6,
       .saw_another_hint = 7,
       .iobj_remove = 13},
      {.total_objects = 5,
       .ans_arr = {4, 5, 1, 3, 2},
       .main_arr = {{}, {2}, {1, 3}, {2, 4}, {3, 5}, {4}},
       .seen_val = 12,
       .saw_another_hint = 13,
       .iobj_remove = 25},
  }};
  return table[static_cast<std::size_t>(k - 1)];
}

void set_layer(Node& piece, int order) {
  if (SpriteMask* m = piece.mask()) {
    m->front_order = order;
    m->back_order = order - 1;
  }
  if (Node* bg = piece.child("bg"))
    if (Sprite* s = bg->sprite()) s->sorting_order = order;
}

// The masked pieces are drawn through their own window: raising one lifts its window and the
// picture behind it above every other piece's.
void raise_masked(Node& piece, Node&) {
  if (Property* rec = PuzzleFrame::record_of(piece)) set_layer(piece, rec->pos + 100);
}

void lower_masked(Node& piece) {
  if (Property* rec = PuzzleFrame::record_of(piece)) set_layer(piece, rec->pos);
}

// The check's text and how many pieces stand on their answer slots (piece i on slot i when
// there is no answer); false when a piece lacks its record.
bool count_pieces(const PuzzleFrame& frame, const std::vector<int>* answer, std::string& text,
                  int& count) {
  std::vector<Property*> recs;
  if (!frame.records(recs)) return false;
  text = PuzzleFrame::vals_text(recs);
  count = 0;
  for (std::size_t i = 0; i < recs.size(); ++i)
    count += recs[i]->val == (answer ? (*answer)[i] : static_cast<int>(i) + 1);
  return true;
}

}  // namespace

// --- Swap_Puzzle1 … Swap_Puzzle4
// ------------------------------------------------------------------

template <int K>
Swap_Puzzle<K>::Swap_Puzzle() : FramedPuzzle(data(), puzzles::shared_in<Shared>, {}) {}

template <int K>
const PuzzleData& Swap_Puzzle<K>::data() {
  return swap_data(K);
}

template <int K>
void Swap_Puzzle<K>::describe(Fields& f) {
  describe_frame_of<Swap_Puzzle>(f);
}

template <int K>
std::string Swap_Puzzle<K>::author_figures() const {
  return puzzles::author_figure([] {
    const PuzzleData& d = data();
    std::vector<int> start(static_cast<std::size_t>(d.total_objects));
    for (int i = 1; i <= d.total_objects; ++i) start[static_cast<std::size_t>(i - 1)] = i;
    return puzzles::fewest_moves_text(
        puzzles::fewest_exchanges(d, start, d.ans_arr, true, puzzles::kFigureBudget));
  });
}

template <int K>
std::string Swap_Puzzle<K>::check() const {
  std::string report;
  const PuzzleData& d = data();
  if (puzzles::pieces_in_place(*this, d.total_objects, report)) {
    std::vector<int> start(static_cast<std::size_t>(d.total_objects));
    for (int i = 1; i <= d.total_objects; ++i) start[static_cast<std::size_t>(i - 1)] = i;
    Digest inputs = puzzles::proof_inputs("exchange 2");
    puzzles::add_data(inputs, d).add(start);
    puzzles::add_problem(report, puzzles::recorded_proof(*this, inputs, [&] {
                           return puzzles::exchange_problem(d, start, d.ans_arr);
                         }));
  }
  return report;
}

template <int K>
void Swap_Puzzle<K>::start() {
  if (frame_.global()) frame_.prepare_pieces();
}

template <int K>
void Swap_Puzzle<K>::update() {
  if (new_press_on_puzzle()) click_fun();
}

template <int K>
void Swap_Puzzle<K>::click_fun() {
  if (Node* t = frame_.shared().current_target.get()) frame_.click_fun(*t);
}

template <int K>
void Swap_Puzzle<K>::check_fun() {
  const bool skip = frame_.take_skip();
  const PuzzleData& d = data();
  std::string text;
  int count = 0;
  if (!skip) {
    frame_.book_exchange();
    if (!count_pieces(frame_, &d.ans_arr, text, count)) return;
  }
  world().log().info(text);
  world().log().info("cnt..." + std::to_string(count));
  frame_.verdict(skip || count >= d.total_objects);
}

template class Swap_Puzzle<1>;
template class Swap_Puzzle<2>;
template class Swap_Puzzle<3>;
template class Swap_Puzzle<4>;

// --- Swap_Puzzle_No_crop
// --------------------------------------------------------------------------

Swap_Puzzle_No_crop::Swap_Puzzle_No_crop()
    : FramedPuzzle(
          data(), puzzles::shared_in<Shared>,
          {.advert_hint = false, .preview = false, .raise = raise_masked, .lower = lower_masked}) {}

const PuzzleData& Swap_Puzzle_No_crop::data() {
  static const PuzzleData d{.total_objects = 12,
                            .ans_arr = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                            .main_arr = {{},
                                         {2, 5},
                                         {1, 3, 6},
                                         {2, 4, 7},
                                         {3, 8},
                                         {1, 6, 9},
                                         {2, 5, 7, 10},
                                         {3, 8, 6, 11},
                                         {7, 4, 12},
                                         {5, 10},
                                         {9, 11, 6},
                                         {10, 7, 12},
                                         {11, 8}}};
  return d;
}

void Swap_Puzzle_No_crop::describe(Fields& f) {
  f.add("swap_image", swap_image);
  f.operation("pos_fun", &Swap_Puzzle_No_crop::pos_fun);
  describe_frame_of<Swap_Puzzle_No_crop>(f);
}

std::string Swap_Puzzle_No_crop::author_figures() const {
  return puzzles::author_figure([] {
    const PuzzleData& d = data();
    return puzzles::fewest_moves_text(
        puzzles::fewest_exchanges(d, std::vector<int>(change_arr.begin(), change_arr.end()),
                                  d.ans_arr, true, puzzles::kFigureBudget));
  });
}

std::string Swap_Puzzle_No_crop::check() const {
  std::string report;
  const PuzzleData& d = data();
  const bool pieces = puzzles::pieces_in_place(*this, d.total_objects, report);
  if (!swap_image) puzzles::add_problem(report, "swap_image names no picture");
  if (!pieces) return report;
  for (int i = 1; i <= d.total_objects; ++i) {
    const Node* p = node().child(piece_name(i));
    const Node* bg = p->child("bg");
    if (!p->mask() || !bg || !bg->sprite())
      puzzles::add_problem(report, p->name() +
                                       " needs a sprite mask and a child \"bg\" with a sprite, "
                                       "which shows the picture through the mask");
  }
  std::vector<int> start(change_arr.begin(), change_arr.end());
  Digest inputs = puzzles::proof_inputs("exchange 2");
  puzzles::add_data(inputs, d).add(start);
  puzzles::add_problem(report, puzzles::recorded_proof(*this, inputs, [&] {
                         return puzzles::exchange_problem(d, start, d.ans_arr);
                       }));
  return report;
}

void Swap_Puzzle_No_crop::start() {
  if (!frame_.global() || !frame_.prepare_pieces()) return;
  for (int i = 1; i <= data().total_objects; ++i) {
    Node* p = frame_.piece(i);
    Property* rec = frame_.record(i);
    Node* bg = p->child("bg");
    if (!p->mask() || !bg || !bg->sprite()) {
      world().log().error(p->path() +
                          ": a masked piece needs a sprite mask and a child \"bg\" "
                          "with a sprite");
      return;
    }
    rec->val = change_arr[static_cast<std::size_t>(i - 1)];
    bg->sprite()->picture = swap_image;
    rec->pos = p->mask()->front_order;
  }
  // The records note their homes when they start, before the next frame.
  invoke(&Swap_Puzzle_No_crop::pos_fun, 0.01f);
}

void Swap_Puzzle_No_crop::pos_fun() {
  const int n = data().total_objects;
  std::vector<Vec2> homes;
  for (int i = 1; i <= n; ++i) {
    Property* rec = frame_.record(i);
    if (!rec) return;
    homes.push_back(rec->position);
    world().log().info(std::to_string(i) + "...(" + rooms::float_text(rec->position.x) + ", " +
                       rooms::float_text(rec->position.y) + ")");
  }
  for (int i = 1; i <= n; ++i) {
    const Vec2 home =
        homes[static_cast<std::size_t>(change_arr[static_cast<std::size_t>(i - 1)] - 1)];
    frame_.piece(i)->set_local_position({home.x, home.y, 0});
  }
}

void Swap_Puzzle_No_crop::on_disable() {
  if (!frame_.leaving()) return;
  puzzles::FrameShared& s = frame_.shared();
  // The arrangement lasts the run, so an exchange cut off by leaving is finished now: the
  // picture and the slots never disagree.
  if (s.mclip1 && s.mclip2) {
    world().tweens().kill_target(*s.mclip1, true);
    world().tweens().kill_target(*s.mclip2, true);
    frame_.book_exchange();
  }
  frame_.stop_pulse();
  if (Node* held = s.mclip1.get()) frame_.lower(*held);
  if (Node* second = s.mclip2.get()) frame_.lower(*second);
  s.mclip1 = nullptr;
  s.mclip2 = nullptr;
  frame_.end_visit();
}

void Swap_Puzzle_No_crop::update() {
  if (new_press_on_puzzle()) click_fun();
}

void Swap_Puzzle_No_crop::click_fun() {
  if (Node* t = frame_.shared().current_target.get()) frame_.click_fun(*t);
}

void Swap_Puzzle_No_crop::check_fun() {
  const bool skip = frame_.take_skip();
  std::string text;
  int count = 0;
  if (!skip) {
    frame_.book_exchange();
    if (!count_pieces(frame_, nullptr, text, count)) return;
  }
  world().log().info(text);
  world().log().info("cnt..." + std::to_string(count));
  frame_.verdict(skip || count >= data().total_objects);
}

}  // namespace lodge
