#include "puzzles/rot_puzzle.hpp"

#include <cmath>

#include "engine/world.hpp"
#include "game/content.hpp"
#include "game/global.hpp"
#include "items/property.hpp"
#include "puzzles/solvable.hpp"

namespace lodge {

namespace {

constexpr float kTurnSeconds = 0.2f;

int on_circle(int degrees) {
  return ((degrees % 360) + 360) % 360;
}

// "-45,180," into its stops; false when it is not whole numbers each followed by a comma.
bool read_stops(const std::string& text, std::vector<int>& out) {
  std::vector<std::string> pieces;
  out.clear();
  if (text.empty() || !puzzles::read_entry(text, pieces)) return false;
  for (const auto& p : pieces) {
    int v = 0;
    content::parse_number(p, v);  // read_entry has seen it is one
    out.push_back(v);
  }
  return true;
}

std::vector<std::string> split_names(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == ',')
      out.emplace_back();
    else if (c != ' ')
      out.back() += c;
  }
  return out;
}

constexpr float kRefusedSeconds = 0.9f;
const Color kRefused{0.78f, 0.16f, 0.12f, 1};

const puzzles::PuzzleData& dial_data() {
  // The dial needs its clue, marks none and uses nothing up.
  static const puzzles::PuzzleData d{.seen_val = 1};
  return d;
}

}  // namespace

rot_puzzle::rot_puzzle()
    : FramedPuzzle(dial_data(), puzzles::shared_in<Shared>,
                   {.advert_hint = false, .preview = false, .skip_button = false}) {}

bool rot_puzzle::is_stop(int degrees) {
  const int d = on_circle(degrees);
  return d == 0 || d == 135 || d == 180 || d == 225 || d == 270 || d == 315;
}

void rot_puzzle::describe(Fields& f) {
  f.add("answer", answer).add("mclip", mclip).add("round_mc", round_mc);
  f.add("entry_text", entry_text).add("stop_names", stop_names);
  f.operation("rot_fun", &rot_puzzle::rot_fun);
  f.operation("ok_fun", &rot_puzzle::ok_fun);
  f.operation("move_enab_fun", &rot_puzzle::move_enab_fun);
  f.operation("show_entry", &rot_puzzle::show_entry);
  describe_frame(f);
}

std::string rot_puzzle::check() const {
  std::string report;
  const Node* dial = round_mc.get();
  if (!dial)
    puzzles::add_problem(report, "round_mc names no dial");
  else if (!dial->get<Property>())
    puzzles::add_problem(report, "the dial " + dial->path() + " carries no Property record");
  if (const Node* entry = entry_text.get(); entry && !entry->text())
    puzzles::add_problem(report, "entry_text " + entry->path() + " has no text field");
  if (!stop_names.empty() && split_names(stop_names).size() != 8)
    puzzles::add_problem(
        report, "stop_names \"" + stop_names + "\" is not eight names, for 0, 45, ... 315 degrees");
  std::vector<int> stops;
  if (!read_stops(answer, stops)) {
    puzzles::add_problem(report, "answer \"" + answer +
                                     "\" is not stops in degrees each followed by a comma, as "
                                     "\"-45,180,\"");
    return report;
  }
  for (int s : stops)
    if (!is_stop(s))
      puzzles::add_problem(report, "answer stops at " + std::to_string(s) +
                                       ", where the dial never stops (its stops are 0, 135, "
                                       "180, 225, 270 and 315, or -45)");
  return report;
}

void rot_puzzle::start() {
  frame_.global();
  if (const Node* dial = round_mc.get())
    shown_ = static_cast<int>(std::nearbyint(dial->local_rotation().z));
}

TextField* rot_puzzle::entry_field() const {
  Node* n = entry_text.get();
  return n ? n->text() : nullptr;
}

std::string rot_puzzle::stop_name(int degrees) const {
  const int d = on_circle(degrees);
  if (!stop_names.empty() && d % rot_angle == 0) {
    std::vector<std::string> names = split_names(stop_names);
    if (names.size() == 8) return names[static_cast<std::size_t>(d / rot_angle)];
  }
  return std::to_string(degrees);
}

void rot_puzzle::show_entry() {
  TextField* t = entry_field();
  if (!t) return;
  if (!entry_color_known_) {
    entry_color_ = t->color;
    entry_color_known_ = true;
  }
  std::vector<int> entered, wanted;
  read_stops(clk_str, entered);
  read_stops(answer, wanted);
  std::string text;
  for (std::size_t i = 0; i < std::max(entered.size(), wanted.size()); ++i) {
    if (i) text += "  ";
    text += i < entered.size() ? stop_name(entered[i]) : "_";
  }
  t->text = text;
  t->color = entry_color_;
}

void rot_puzzle::entry_taken() {
  if (Global* g = Global::of(*this)) g->Play_Sound("clk_snd");
  show_entry();
  if (Node* n = entry_text.get()) {
    entry_pop_.kill(true);  // from its own size, not from one a pop has grown
    entry_pop_ = frame_.pop(*n);
  }
}

void rot_puzzle::entry_refused(const std::string& refused) {
  if (Global* g = Global::of(*this)) g->Play_Sound("wrong_clk_snd");
  TextField* t = entry_field();
  if (!t) return;
  show_entry();  // notes the entry's own colour first
  std::vector<int> stops;
  read_stops(refused, stops);
  std::string text;
  for (std::size_t i = 0; i < stops.size(); ++i) text += (i ? "  " : "") + stop_name(stops[i]);
  t->text = text;
  t->color = kRefused;
  entry_shake_.kill(true);
  entry_shake_ =
      world().tweens().shake_position(*entry_text.get(), 0.4f, {0.12f, 0, 0}, 14, 20, true);
  invoke(&rot_puzzle::show_entry, kRefusedSeconds);
}

void rot_puzzle::on_enable() {
  FramedPuzzle::on_enable();
  show_entry();
}

bool rot_puzzle::solved() const {
  const Global* g = Global::of(*this);
  return g && content::flag_at(g->code_arr, frame_.zoom());
}

Property* rot_puzzle::dial_record() const {
  Node* dial = round_mc.get();
  Property* rec = dial ? dial->get<Property>() : nullptr;
  if (!rec)
    world().log().error(node().path() +
                        ": rot_puzzle needs a dial (round_mc) with a Property "
                        "record");
  return rec;
}

void rot_puzzle::turn_to(int degrees, bool at_once) {
  Node* dial = round_mc.get();
  if (!dial) return;
  world().tweens().kill_target(*dial);
  if (at_once)
    dial->set_local_rotation({0, 0, static_cast<float>(degrees)});
  else
    world().tweens().rotate(*dial, {0, 0, static_cast<float>(degrees)}, kTurnSeconds);
}

void rot_puzzle::rot_fun() {
  // The controls are bound in the scene and pass no input gate: once solved, they stop here.
  if (solved() || !rot_clk) return;
  Property* rec = dial_record();
  if (!rec) return;
  rot_clk = false;
  // From the stop the dial was sent to, not from its rotation, which a turn still under way
  // would misread.
  const int from = on_circle(shown_);
  int b = from + (clock_rot ? rot_angle : -rot_angle);
  if (b >= 360) b = 0;
  world().log().info("rottt" + std::to_string(b));
  if (b == 135) {
    world().log().info("111");
    clock_rot = true;
  } else if (b == 0) {
    world().log().info("000");
    clock_rot = false;
  }
  rec->val = b;
  shown_ = b;
  turn_to(b, false);
  invoke(&rot_puzzle::move_enab_fun, kTurnSeconds);
}

void rot_puzzle::ok_fun() {
  if (solved()) return;
  Property* rec = dial_record();
  Global* g = frame_.global();
  if (!rec || !g) return;
  rot_clk = false;
  clk_str += std::to_string(rec->val);
  clk_str += ',';
  world().log().info(clk_str + "..." + answer.substr(0, std::min(clk_str.size(), answer.size())));
  // Stops compare as places on the dial: the stop below 0 is stored as -45 on the way down
  // and as 315 on the way up, and an answer may give either.
  std::vector<int> entered, wanted;
  read_stops(clk_str, entered);
  read_stops(answer, wanted);
  bool right = entered.size() <= wanted.size();
  for (std::size_t i = 0; right && i < entered.size(); ++i)
    right = on_circle(entered[i]) == on_circle(wanted[i]);
  if (right && content::flag_at(g->seen_arr, frame_.zoom())) {
    entry_taken();
    if (entered.size() < wanted.size()) {
      rot_clk = true;
      return;
    }
    frame_.solve();
    return;
  }
  entry_refused(clk_str);
  clk_str.clear();
  turn_to(0, false);
  rec->val = 0;
  shown_ = 0;
  clock_rot = false;
  invoke(&rot_puzzle::move_enab_fun, kTurnSeconds);
}

void rot_puzzle::on_disable() {
  Global* g = Global::of(*this);
  if (mclip && !(g && g->inner_open)) {
    rot_clk = true;
    clk_str.clear();
    // The dial shows 0 again; its record keeps the last stop, which an entry before any turn
    // enters.
    turn_to(0, true);
    shown_ = 0;
    entry_shake_.kill(true);
    show_entry();
  }
  clock_rot = false;
}

}  // namespace lodge
