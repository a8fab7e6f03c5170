#include "puzzles/find_same.hpp"

#include <map>

#include "engine/world.hpp"
#include "game/global.hpp"
#include "items/property.hpp"
#include "puzzles/solvable.hpp"

namespace lodge {

using puzzles::piece_name;

using puzzles::PuzzleData;
using puzzles::PuzzleFrame;

namespace {
constexpr float kCompareDelay = 1.0f;
constexpr float kTurnBackDelay = 1.1f;
}  // namespace

FindSame::FindSame() : FramedPuzzle(data(), puzzles::shared_in<Shared>, {.preview = false}) {}

const PuzzleData& FindSame::data() {
  static const PuzzleData d{.total_objects = 10};
  return d;
}

void FindSame::describe(Fields& f) {
  describe_frame_of<FindSame>(f);
  f.operation("cond_chk", &FindSame::cond_chk);
  f.operation("enable_fun", &FindSame::enable_fun);
  f.operation("move_enab_fun", &FindSame::move_enab_fun);
}

std::string FindSame::check() const {
  std::string report;
  const int n = data().total_objects;
  if (!puzzles::pieces_in_place(*this, n, report)) return report;
  // The pair keys are the records' pos, set in the scene; a card without a record gets one
  // with key 0 at start.
  std::map<int, std::vector<std::string>> keys;
  for (int i = 1; i <= n; ++i) {
    const Node* card = node().child(piece_name(i));
    if (!card->child("ans"))
      puzzles::add_problem(report, card->name() + " needs a child \"ans\", its face");
    const Property* rec = card->get<Property>();
    keys[rec ? rec->pos : 0].push_back(card->name());
  }
  std::string unpaired;
  for (const auto& [key, cards] : keys) {
    if (cards.size() == 2) continue;
    std::string names;
    for (const auto& c : cards) names += (names.empty() ? "" : ", ") + c;
    puzzles::add_problem(unpaired, "pair key " + std::to_string(key) + " is on " +
                                       std::to_string(cards.size()) + " card" +
                                       (cards.size() == 1 ? "" : "s") + " (" + names + ")");
  }
  if (!unpaired.empty())
    puzzles::add_problem(report, unpaired +
                                     ": the ten cards must form five pairs, each key (the "
                                     "records' pos) on two cards");
  return report;
}

void FindSame::start() {
  if (!frame_.global() || !frame_.prepare_pieces()) return;
  for (int i = 1; i <= data().total_objects; ++i)
    if (Node* face = frame_.piece(i)->child("ans")) face->set_local_scale({0, 0, 0});
}

Sequence FindSame::turn(Node& card, float face) {
  Tweens& tw = world().tweens();
  Sequence s = tw.sequence();
  NodeRef face_node = card.child("ans");
  s.append(tw.rotate(card, {0, 90, 0}, 0.5f))
      .append_callback([face_node, face] {
        if (Node* f = face_node.get()) f->set_local_scale({face, face, face});
      })
      .append(tw.rotate(card, {0, 0, 0}, 0.5f))
      .link(card);  // so that leaving the view stops the face change with the turn
  return s;
}

void FindSame::update() {
  if (new_press_on_puzzle()) click_fun();
}

void FindSame::click_fun() {
  puzzles::FrameShared& s = frame_.shared();
  Node* target = s.current_target.get();
  if (!target) return;
  if (frame_.is_skip(*target)) {
    frame_.skip_pressed();
    return;
  }
  Property* rec = PuzzleFrame::record_of(*target);
  if (!rec || rec->pro != 0) return;
  Global* g = frame_.global();
  if (!g) return;
  if (!s.mclip1) {
    g->Play_Sound("clk_snd");
    s.mclip1 = target;
    frame_.scale_Sequence = turn(*target, 1);
    s.current_target = nullptr;
    return;
  }
  if (s.mclip1.get() == target) return;
  s.move = false;
  s.mclip2 = target;
  scale_Sequence2 = turn(*target, 1);
  // The comparison belongs to this visit: after leaving and coming back it must not judge the
  // cards of the next one.
  const int visit = frame_.visit();
  invoke_fn(
      [this, visit] {
        if (frame_.visit() == visit) cond_chk();
      },
      kCompareDelay);
}

void FindSame::cond_chk() {
  puzzles::FrameShared& s = frame_.shared();
  Node* first = s.mclip1.get();
  Node* second = s.mclip2.get();
  Property* a = first ? PuzzleFrame::record_of(*first) : nullptr;
  Property* b = second ? PuzzleFrame::record_of(*second) : nullptr;
  if (!a || !b) return;
  if (Node* face = second->child("ans")) face->set_active(true);
  if (a->pos == b->pos) {
    world().log().info("correct...");
    a->pro = 1;
    b->pro = 1;
    check_fun();
  } else {
    world().log().info("wrongg...");
    frame_.scale_Sequence = turn(*first, 0);
    scale_Sequence2 = turn(*second, 0);
    const int visit = frame_.visit();
    invoke_fn(
        [this, visit] {
          if (frame_.visit() == visit) enable_fun();
        },
        kTurnBackDelay);
  }
  s.mclip1 = nullptr;
  s.mclip2 = nullptr;
}

void FindSame::check_fun() {
  const bool skip = frame_.take_skip();
  int count = 0;
  for (int i = 1; i <= data().total_objects; ++i) {
    Node* card = node().child(piece_name(i));
    Property* rec = card ? PuzzleFrame::record_of(*card) : nullptr;
    if (rec && rec->pro != 0) ++count;
  }
  world().log().info("cnt..." + std::to_string(count));
  if (count >= data().total_objects || skip) {
    frame_.solve();
    return;
  }
  frame_.shared().move = true;
}

void FindSame::enable_fun() {
  frame_.shared().move = true;
}

void FindSame::move_enab_fun() {
  frame_.shared().move = true;
}

void FindSame::on_disable() {
  if (!frame_.leaving()) return;
  Tweens& tw = world().tweens();
  for (int i = 1; i <= data().total_objects; ++i) {
    Node* card = frame_.piece(i);
    Property* rec = card ? PuzzleFrame::record_of(*card) : nullptr;
    if (!rec) continue;
    tw.kill_target(*card);
    card->set_local_scale({rec->scale.x, rec->scale.y, 0});
    rec->val = i;
    rec->pro = 0;
    if (Node* face = card->child("ans")) face->set_local_scale({0, 0, 0});
    card->set_local_rotation({0, 0, 0});
  }
  frame_.end_visit();
  scale_Sequence2.kill();
  puzzles::FrameShared& s = frame_.shared();
  s.move = true;
  s.mclip1 = nullptr;
  s.mclip2 = nullptr;
}

}  // namespace lodge
