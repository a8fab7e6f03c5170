#include "puzzles/move_puzzle1.hpp"

#include <algorithm>
#include <map>

#include "engine/world.hpp"
#include "game/content.hpp"
#include "game/global.hpp"
#include "items/property.hpp"
#include "puzzles/perm_group.hpp"
#include "puzzles/solvable.hpp"

namespace lodge {

using puzzles::PuzzleData;
using puzzles::PuzzleFrame;

namespace {

constexpr float kRingSeconds = 0.5f;
constexpr const char* kTileId = "b_num";

std::string button_name(int k) {
  std::string name = "btn";
  name += std::to_string(k);
  return name;
}

// The button number in a name "btnK", K from 1 to 16; 0 otherwise.
int button_number(const std::string& name) {
  int k = 0;
  if (name.rfind("btn", 0) != 0 || !content::number_after(name, 3, k) || k < 1 || k > 16 ||
      name != button_name(k))
    return 0;
  return k;
}

std::string group_text(int g) {
  return "tiles " + std::to_string(4 * g + 1) + " to " + std::to_string(4 * g + 4);
}

}  // namespace

namespace puzzles {

std::string ring_problem(int tiles, const std::vector<std::vector<int>>& offered,
                         const std::vector<int>& group_of_slot, SearchResult* fewest) {
  // Tiles of one group look alike here: the arrangement is the group seen on each slot.
  std::map<int, int> tiles_in, slots_in;
  for (int k = 1; k <= tiles; ++k) {
    ++tiles_in[(k - 1) / 4];
    ++slots_in[group_of_slot[static_cast<std::size_t>(k)]];
  }
  for (auto [g, count] : tiles_in)
    if (slots_in[g] != count)
      return "the goal of " + group_text(g) + " has " + std::to_string(slots_in[g]) +
             " of its slots among the " + std::to_string(tiles) + " tiles' slots, for " +
             std::to_string(count) + " tiles";
  Packed start = 0, goal = 0;
  for (int s = 1; s <= tiles; ++s) {
    start = packed_with(start, s, static_cast<unsigned>((s - 1) / 4));
    goal = packed_with(goal, s, static_cast<unsigned>(group_of_slot[static_cast<std::size_t>(s)]));
  }
  if (start == goal) return "the start arrangement already solves the puzzle";
  std::vector<Perm> gens;
  for (const auto& r : offered) gens.push_back(cycle_perm(r));
  // The rings reach every arrangement of each set of slots they join, and nothing moves
  // between sets: each set must hold the same groups at the start as in the goal.
  bool proved = false;
  if (auto stuck = orbit_short_of_goal(PermGroup(tiles, gens), start, goal)) {
    const std::vector<int>& orbit = *stuck;
    if (!orbit.empty())
      return "the rings never bring every tile into its goal group: slot" +
             std::string(orbit.size() > 1 ? "s " : " ") + std::to_string(orbit.front()) +
             (orbit.size() > 1 ? " to " + std::to_string(orbit.back()) : std::string()) +
             (orbit.size() > 1 ? " exchange their tiles only among themselves"
                               : " is in no ring of a button offered");
    if (!fewest) return {};
    proved = true;
  }
  auto expand = [&](Packed s, auto&& out) {
    for (const auto& r : offered) {
      Packed t = s;
      for (std::size_t i = 0; i < r.size(); ++i)
        t = packed_with(t, r[(i + 1) % r.size()], packed_at(s, r[i]));
      out(t);
    }
  };
  SearchResult res = search_forward(
      start, expand, [&](Packed s) { return s == goal; }, fewest ? kFigureBudget : kSearchBudget);
  if (fewest) *fewest = res;
  if (proved || res.outcome == SearchResult::Outcome::reached) return {};
  if (res.outcome == SearchResult::Outcome::unreachable)
    return "the rings never bring every tile into its goal group (" + std::to_string(res.states) +
           " arrangements tried)";
  return "the rings make more arrangements than can be searched (over " +
         std::to_string(kSearchBudget) + "), so the puzzle cannot be proved winnable";
}

}  // namespace puzzles

move_puzzle1::move_puzzle1()
    : FramedPuzzle(data(), puzzles::shared_in<Shared>,
                   {.advert_hint = false,
                    .preview = false,
                    .debug_overlay = false,
                    .check_name = "chk_fun"}) {}

move_puzzle1::Shared& move_puzzle1::shared() const {
  return world().shared<Shared>();
}

const PuzzleData& move_puzzle1::data() {
  static const PuzzleData d{.total_objects = 16,
                            .ans_arr = {1, 10, 13, 14, 4, 8, 12, 16, 3, 7, 11, 15, 2, 5, 6, 9}};
  return d;
}

const std::vector<std::vector<int>>& move_puzzle1::rings() {
  // As stored: the ring in rotation order, its first slot again at the end.
  static const std::vector<std::vector<int>> r = {{},
                                                  {7, 8, 9, 12, 11, 10, 7},
                                                  {10, 13, 6, 14, 10},
                                                  {15, 11, 3, 7, 15},
                                                  {4, 12, 16, 8, 4},
                                                  {2, 14, 2},
                                                  {13, 7, 13},
                                                  {11, 8, 11},
                                                  {8, 5, 6, 7, 8},
                                                  {9, 10, 11, 12, 9},
                                                  {10, 11, 12, 9, 10},
                                                  {11, 12, 9, 10, 11},
                                                  {12, 9, 10, 11, 12},
                                                  {13, 14, 15, 16, 13},
                                                  {14, 15, 16, 13, 14},
                                                  {15, 16, 13, 14, 15},
                                                  {16, 13, 14, 15, 16}};
  return r;
}

const std::array<std::array<int, 4>, 4>& move_puzzle1::goal_groups() {
  static const std::array<std::array<int, 4>, 4> g = {
      {{1, 10, 13, 14}, {4, 8, 12, 16}, {3, 7, 11, 15}, {2, 5, 6, 9}}};
  return g;
}

void move_puzzle1::describe(Fields& f) {
  f.operation("on_clk", &move_puzzle1::on_clk);
  f.operation("move_fun", &move_puzzle1::move_fun);
  f.operation("chk_fun", &move_puzzle1::chk_fun);
  describe_frame(f);
}

std::string move_puzzle1::check() const {
  // The buttons are looked at even when tiles are missing: a ring over a missing tile is
  // named too.
  std::string report;
  const int n = data().total_objects;
  puzzles::pieces_in_place(*this, n, report);
  const std::vector<std::vector<int>> offered = offered_rings(&report);
  if (!report.empty()) return report;
  const std::vector<int> group_of_slot = groups_of_slots();
  Digest inputs = puzzles::proof_inputs("rings 2");
  inputs.add(n).add(group_of_slot);
  for (const auto& ring : offered) inputs.add(ring);
  puzzles::add_problem(report, puzzles::recorded_proof(*this, inputs, [&] {
                         return puzzles::ring_problem(n, offered, group_of_slot);
                       }));
  return report;
}

std::vector<std::vector<int>> move_puzzle1::offered_rings(std::string* report) const {
  const int n = data().total_objects;
  std::vector<std::vector<int>> offered;
  for (std::size_t i = 0; i < node().child_count(); ++i) {
    const std::string& name = node().child(i)->name();
    if (name.find("btn") == std::string::npos) continue;
    const int k = button_number(name);
    if (k == 0) {
      if (report)
        puzzles::add_problem(*report, "\"" + name +
                                          "\" is not a button name: buttons are btn1 to "
                                          "btn16, and no other node's name holds \"btn\"");
      continue;
    }
    std::vector<int> ring(rings()[static_cast<std::size_t>(k)].begin(),
                          rings()[static_cast<std::size_t>(k)].end() - 1);
    for (int s : ring)
      if ((s > n || !node().child(puzzles::piece_name(s))) && report)
        puzzles::add_problem(*report,
                             name + " turns slot " + std::to_string(s) + ", which holds no tile");
    offered.push_back(ring);
  }
  return offered;
}

std::vector<int> move_puzzle1::groups_of_slots() {
  std::vector<int> group_of_slot(17, -1);
  for (int g = 0; g < 4; ++g)
    for (int s : goal_groups()[static_cast<std::size_t>(g)])
      group_of_slot[static_cast<std::size_t>(s)] = g;
  return group_of_slot;
}

std::string move_puzzle1::author_figures() const {
  std::string report;
  if (!puzzles::missing_pieces(node(), data().total_objects).empty()) return {};
  const std::vector<std::vector<int>> offered = offered_rings(&report);
  if (!report.empty()) return {};
  return puzzles::author_figure([&] {
    puzzles::SearchResult fewest;
    puzzles::ring_problem(data().total_objects, offered, groups_of_slots(), &fewest);
    return puzzles::fewest_moves_text(fewest);
  });
}

void move_puzzle1::start() {
  if (!frame_.global()) return;
  for (int i = 1; i <= data().total_objects; ++i) {
    if (Node* tile = frame_.piece(i)) {
      Property* rec = PuzzleFrame::record_of(*tile);
      if (!rec) rec = &tile->add<Property>();
      rec->id = kTileId;
      rec->val = i;
    }
    if (i > total_buttons) continue;
    Node* b = node().child(button_name(i));
    if (!b) {
      // A scene offers the buttons it wants: a missing one is noted and the rest still set up.
      world().log().info(std::to_string(i) + "........no " + button_name(i));
      continue;
    }
    world().log().info(std::to_string(i) + "........" + b->name());
    if (!b->get<Property>()) b->add<Property>();
    if (!b->collider()) b->add_collider();
  }
}

void move_puzzle1::on_disable() {
  // Tiles home and still, sorting orders as they are.
  if (!frame_.reset_pieces(false)) return;
  for (int t = 1; t <= data().total_objects; ++t)
    if (Property* r = frame_.record(t)) r->pro = 1;
}

void move_puzzle1::update() {
  if (new_press_on_puzzle()) on_clk();
}

void move_puzzle1::on_clk() {
  Shared& s = shared();
  Node* target = s.current_target.get();
  if (!target) return;
  if (frame_.is_skip(*target)) {
    frame_.skip_pressed();
    return;
  }
  Property* rec = PuzzleFrame::record_of(*target);
  if ((rec && rec->id == kTileId) || target->name().find("btn") == std::string::npos) return;
  const int k = button_number(target->name());
  if (k == 0) {
    world().log().error(target->path() + ": not a button of the rings (btn1 to btn16)");
    return;
  }
  // Every slot of the ring must hold exactly one tile before anything moves; otherwise the
  // turn would stop half-way and leave the puzzle without presses.
  const auto& ring = rings()[static_cast<std::size_t>(k)];
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    int on_slot = 0;
    for (int t = 1; t <= data().total_objects; ++t) {
      Node* tile = node().child(puzzles::piece_name(t));
      Property* r = tile ? PuzzleFrame::record_of(*tile) : nullptr;
      if (r && r->val == ring[i]) ++on_slot;
    }
    if (on_slot != 1) {
      world().log().error(target->path() + ": ring slot " + std::to_string(ring[i]) + " holds " +
                          std::to_string(on_slot) + " tiles; the ring does not turn");
      return;
    }
  }
  Global* g = frame_.global();
  if (!g) return;
  s.count1 = 1;
  s.move = false;
  g->Play_Sound("clk_snd");
  st = k;
  for (int t = 1; t <= data().total_objects; ++t)
    if (Property* r = frame_.record(t)) r->pro = 1;
  move_fun();
}

void move_puzzle1::move_fun() {
  Shared& s = shared();
  while (true) {
    world().log().info("move");
    if (s.press) return;
    if (st < 1 || static_cast<std::size_t>(st) >= rings().size()) return;
    s.temp_arr = rings()[static_cast<std::size_t>(st)];
    const int n = static_cast<int>(s.temp_arr.size());
    if (s.count1 >= n) {
      s.press = true;
      invoke(&move_puzzle1::chk_fun, kRingSeconds);
      return;
    }
    const int from = s.temp_arr[static_cast<std::size_t>(s.count1 - 1)];
    Node* tile = nullptr;
    Property* rec = nullptr;
    for (int i = 1; i <= data().total_objects && !rec; ++i) {
      Node* t = node().child(puzzles::piece_name(i));
      Property* r = t ? PuzzleFrame::record_of(*t) : nullptr;
      if (r && r->val == from && r->pro == 1) tile = t, rec = r;
    }
    if (!rec) {
      s.move = true;  // checked before the turn; kept so the puzzle never freezes
      return;
    }
    ++s.count1;
    const int to = s.temp_arr[static_cast<std::size_t>(s.count1 - 1)];
    rec->val = to;
    rec->pro = 2;
    if (Property* home = frame_.record(to))
      world().tweens().local_move(*tile, {home->position.x, home->position.y, 0}, kRingSeconds);
  }
}

void move_puzzle1::chk_fun() {
  const bool skip = frame_.take_skip();
  std::vector<Property*> recs;
  if (!frame_.records(recs)) return;
  int count = 0;
  for (std::size_t i = 0; i < recs.size() && i < 16; ++i) {
    const auto& group = goal_groups()[i / 4];
    count += std::find(group.begin(), group.end(), recs[i]->val) != group.end();
  }
  world().log().info("ans..." + PuzzleFrame::vals_text(recs));
  world().log().info("cnt..." + std::to_string(count));
  if (skip || count >= data().total_objects) {
    frame_.solve();
    return;
  }
  Shared& s = shared();
  s.press = false;
  s.move = true;
}

}  // namespace lodge
