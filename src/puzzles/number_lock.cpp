#include "puzzles/number_lock.hpp"

#include <cmath>
#include <set>

#include "engine/world.hpp"
#include "game/content.hpp"
#include "game/global.hpp"
#include "puzzles/solvable.hpp"
#include "rooms/view_rules.hpp"

namespace lodge {

namespace {

constexpr float kCheckDelay = 0.2f;

void show_child(Node& n, std::string_view child, bool on) {
  if (Node* c = n.child(child)) c->set_active(on);
}

// The angles a knob stops at: from 0, one turn a press, back to 0 once a turn reaches 360.
std::set<int> knob_cycle(float step) {
  std::set<int> stops{0};
  int at = 0;
  for (int i = 0; i < 400; ++i) {
    int b = static_cast<int>(std::nearbyint(static_cast<float>(at) + step));
    if (b >= 360) b = 0;
    if (!stops.insert(b).second) break;
    at = b;
  }
  return stops;
}

}  // namespace

NumberLock::NumberLock() : FramedPuzzle(data_, puzzles::shared_in<Shared>, {.preview = false}) {
  frame_.Skip = false;
}

void NumberLock::describe(Fields& f) {
  f.add("answer", answer).add("saw_another_hint", saw_another_hint);
  f.add("background_available", background_available).add("iobj_remove", iobj_remove);
  f.add("iobj_conditions", iobj_conditions).add("rot_angle", rot_angle);
  f.add("order_click", order_click).add("click_count", click_count).add("click_eff", click_eff);
  f.operation("check_fun", &NumberLock::check_fun);
  describe_frame(f);
}

NumberLock::Kind NumberLock::kind() const {
  if (order_click) return Kind::ordered;
  if (click_count) return Kind::taps;
  if (rot_angle != 0) return Kind::knobs;
  return Kind::wheels;
}

std::string NumberLock::entry_text() const {
  std::string text;
  if (kind() == Kind::ordered) {
    for (const auto& v : val_get_arr) text += v + ",";
    return text;
  }
  const std::size_t last = std::min<std::size_t>(node().child_count(), kValues);
  for (std::size_t i = first(); i < last; ++i) {
    text += std::to_string(val_arr[i]);
    text += ',';
  }
  return text;
}

std::string NumberLock::check() const {
  std::string report;
  const std::size_t count = node().child_count();
  if (count > static_cast<std::size_t>(kValues)) {
    puzzles::add_problem(report, "the lock has " + std::to_string(count) + " children; at most " +
                                     std::to_string(kValues) + " can hold a value");
    return report;
  }
  std::vector<std::string> want;
  if (!puzzles::read_entry(answer, want) || want.empty()) {
    puzzles::add_problem(report, "answer \"" + answer +
                                     "\" is not whole numbers each followed by a comma, as "
                                     "\"3,1,2,\"");
    return report;
  }
  const std::size_t buttons = count > first() ? count - first() : 0;
  if (buttons == 0) {
    puzzles::add_problem(report, "the lock has no buttons");
    return report;
  }
  auto button = [&](std::size_t i) { return node().child(first() + i); };
  const Kind k = kind();
  if (k == Kind::ordered) {
    std::set<std::string> numbers;
    for (std::size_t i = 0; i < buttons; ++i) numbers.insert(button(i)->name().substr(1));
    for (const auto& v : want)
      if (!numbers.count(v))
        puzzles::add_problem(report, "answer enters " + v +
                                         ", and no button's name gives it (a "
                                         "button named b" +
                                         v + " would)");
    return report;
  }
  if (want.size() != buttons) {
    puzzles::add_problem(report, "answer holds " + std::to_string(want.size()) + " values for " +
                                     std::to_string(buttons) +
                                     " buttons; it needs one per button, in child order");
    return report;
  }
  std::set<int> knob_stops;
  if (k == Kind::knobs) knob_stops = knob_cycle(rot_angle);
  std::vector<bool> counted(buttons, false);
  if (k == Kind::taps)
    for (std::size_t i = 0; i < buttons; ++i) {
      int n = 0;
      const std::string& name = button(i)->name();
      const int at = content::number_after(name, 1, n) ? (background_available ? n : n - 1) : -1;
      if (at < static_cast<int>(first()) || at >= static_cast<int>(count))
        puzzles::add_problem(report, name +
                                         " counts in no value of the entry (its name's number "
                                         "must be a button's place in the lock)");
      else
        counted[static_cast<std::size_t>(at) - first()] = true;
    }
  bool untouched = true;
  for (std::size_t i = 0; i < buttons; ++i) {
    int v = 0;
    content::parse_number(want[i], v);
    untouched = untouched && v == 0;
    const std::string& name = button(i)->name();
    if (k == Kind::wheels) {
      const auto pictures = static_cast<int>(button(i)->child_count());
      if (v < 0 || v >= pictures)
        puzzles::add_problem(report, "answer wants picture " + std::to_string(v) + " of " + name +
                                         ", which has " + std::to_string(pictures));
    } else if (k == Kind::knobs) {
      if (!knob_stops.count(v))
        puzzles::add_problem(report, "answer turns " + name + " to " + std::to_string(v) +
                                         ", where a knob turning " + rooms::float_text(rot_angle) +
                                         " never stops");
    } else if (v < 0 || (v > 0 && !counted[i])) {
      puzzles::add_problem(report, "answer wants " + std::to_string(v) + " taps counted for " +
                                       name + ", which no button can give");
    }
  }
  if (k == Kind::taps && untouched)
    puzzles::add_problem(report,
                         "answer is the untouched lock; the entry is checked after a "
                         "press, and a tap count never goes back");
  return report;
}

void NumberLock::start() {
  Global* g = frame_.global();
  if (!g) return;
  data_.seen_val = 1;
  data_.saw_another_hint = saw_another_hint;
  data_.iobj_remove = iobj_remove;
  data_.iobj_conditions = iobj_conditions;
  for (std::size_t i = first(); i < node().child_count(); ++i) {
    Node* b = node().child(i);
    if (!b->get<Click_fun>()) b->add<Click_fun>();
  }
}

void NumberLock::on_enable() {
  Global* g = frame_.note_view();
  if (!g) return;
  const bool seen = content::flag_at(g->seen_arr, frame_.zoom());
  frame_.hide_skip();
  if (frame_.Skip && seen) {
    world().log().info("show");
    Node* zc = g->zoom_container.get();
    if (Node* skip = zc ? content::need(*zc, "skip", node()) : nullptr) skip->set_active(true);
    g->skip_ad_alert_show();
  } else {
    world().log().info("hide");
  }
  g->test_fun(std::to_string(frame_.zoom()), seen, iobj_remove, saw_another_hint);
}

bool NumberLock::solved() const {
  const Global* g = Global::of(*this);
  return g && content::flag_at(g->code_arr, frame_.zoom());
}

void NumberLock::update() {
  // The lock takes its buttons through the dispatcher; the skip button has no dispatcher, so
  // the lock looks for a press on it while its view is open.
  Node* t = frame_.new_press();
  if (!t || !frame_.is_skip(*t) || solved()) return;
  frame_.shared().move = false;
  skip_fun();
}

void NumberLock::skip_fun() {
  frame_.mark_skipped();
  invoke(&NumberLock::check_fun, kCheckDelay);
}

void NumberLock::click_fun(Node& button) {
  Global* g = frame_.global();
  if (!g || solved()) return;
  g->mouse_enabled = false;
  g->Play_Sound("Clk_snd");
  Tweens& tw = world().tweens();
  const std::size_t k = button.sibling_index();
  switch (kind()) {
    case Kind::ordered:
      if (g->current_zoom == 0 && button.sprite()) {
        tw.kill_target(button);
        Sequence flash = tw.sequence();
        flash.append(tw.fade(button, 1, 0.1f))
            .append_interval(0.1f)
            .append(tw.fade(button, 0, 0.1f));
      }
      show_child(button, "top", false);
      show_child(button, "bot", true);
      val_get_arr.push_back(button.name().substr(1));
      break;
    case Kind::taps: {
      int n = 0;
      if (!content::name_number(button, 1, n)) return;
      const int at = background_available ? n : n - 1;
      if (at < 0 || at >= kValues) {
        world().log().error(button.path() + ": button number " + std::to_string(n) +
                            " counts outside the lock's " + std::to_string(kValues) + " values");
        return;
      }
      ++val_arr[static_cast<std::size_t>(at)];
      break;
    }
    case Kind::knobs: {
      if (k >= static_cast<std::size_t>(kValues)) return;
      // From the stop the knob was sent to, not from its rotation, which a turn still under
      // way would misread.
      int b = static_cast<int>(std::nearbyint(static_cast<float>(val_arr[k]) + rot_angle));
      if (b >= 360) b = 0;
      val_arr[k] = b;
      tw.kill_target(button);
      tw.rotate(button, {0, 0, static_cast<float>(b)}, 0.2f);
      break;
    }
    case Kind::wheels: {
      if (k >= static_cast<std::size_t>(kValues)) return;
      const int pictures = static_cast<int>(button.child_count());
      if (Node* c = button.child(static_cast<std::size_t>(val_arr[k]))) c->set_active(false);
      if (++val_arr[k] > pictures - 1) val_arr[k] = 0;
      if (Node* c = button.child(static_cast<std::size_t>(val_arr[k]))) c->set_active(true);
      break;
    }
  }
  if (click_eff) {
    const Vec3 s = button.local_scale();
    Sequence pulse = tw.sequence();
    pulse.append(tw.scale(button, {s.x * 0.8f, s.y * 0.8f, s.z}, 0.1f))
        .append(tw.scale(button, s, 0.1f));
  }
  invoke(&NumberLock::check_fun, kCheckDelay);
}

void NumberLock::pop_buttons_up() {
  for (std::size_t i = first(); i < node().child_count(); ++i) {
    show_child(*node().child(i), "top", true);
    show_child(*node().child(i), "bot", false);
  }
}

void NumberLock::check_fun() {
  Global* g = frame_.global();
  if (!g || solved()) return;
  const bool skip = frame_.take_skip();
  frame_.shared().move = true;
  const std::string text = entry_text();
  if (kind() == Kind::ordered) {
    const std::string head = answer.substr(0, std::min(text.size(), answer.size()));
    world().log().info(head + "..." + text);
    // A skip solves whatever the buttons show, a wrong entry among them too.
    if (!skip && text != head) {
      val_get_arr.clear();
      pop_buttons_up();
      g->mouse_enabled = true;
      return;
    }
  }
  world().log().info(text);
  if (text == answer || skip) {
    if (content::flag_at(g->seen_arr, frame_.zoom())) {
      frame_.solve("sucessss...zoom..." + std::to_string(frame_.zoom()));
      return;
    }
    val_get_arr.clear();
    world().log().error("Please Watch Hint...." + std::to_string(frame_.zoom()));
  }
  g->mouse_enabled = true;
}

void NumberLock::on_disable() {
  if (!frame_.leaving()) return;
  val_get_arr.clear();
  Tweens& tw = world().tweens();
  const Kind k = kind();
  for (std::size_t i = first(); i < node().child_count(); ++i) {
    Node& b = *node().child(i);
    if (k == Kind::ordered) {
      show_child(b, "top", true);
      show_child(b, "bot", false);
    } else if (k == Kind::knobs) {
      tw.kill_target(b);
      b.set_local_rotation({0, 0, 0});
    } else if (k == Kind::wheels && i < static_cast<std::size_t>(kValues)) {
      if (Node* c = b.child(static_cast<std::size_t>(val_arr[i]))) c->set_active(false);
      if (Node* c = b.child(0)) c->set_active(true);
    }
  }
  val_arr.fill(0);
  frame_.end_visit();
}

}  // namespace lodge
