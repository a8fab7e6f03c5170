#include "app/play_check.hpp"

#include <set>

#include "engine/node.hpp"
#include "engine/world.hpp"
#include "game/conditions.hpp"
#include "game/content.hpp"
#include "game/global.hpp"
#include "items/box_add.hpp"
#include "items/hit_script.hpp"
#include "items/object_collect.hpp"
#include "puzzles/framed_puzzle.hpp"
#include "puzzles/number_lock.hpp"
#include "rooms/bg_enter.hpp"
#include "rooms/click_fun.hpp"
#include "rooms/container_zoom.hpp"
#include "rooms/door_script.hpp"
#include "rooms/zoom_touch.hpp"

namespace lodge {

namespace {

std::string path_of(const Node& n) {
  return n.parent() ? n.path() : "(root)";
}

// Both key locks take this object.
constexpr int kKeyObject = 6;

std::string number_text(int n) {
  return std::to_string(n);
}

// Each rule reads the scene the way the step of the game that uses it does; a rule that
// cannot apply (no controller setting to start from) says so once, on the controller.
class PlayCheck {
 public:
  PlayCheck(Global& g, std::string file) : g_(g), file_(std::move(file)) {}

  std::vector<SceneProblem> run() {
    Node& root = g_.node().root();
    root.visit([this](Node& n) {
      for (auto& b : n.behaviours())
        if (auto* c = behaviour_cast<Object_Collect>(*b)) collectible(*c);
    });
    root.visit([this](Node& n) {
      for (auto& b : n.behaviours()) {
        Behaviour* p = b.get();
        if (auto* r = behaviour_cast<Bg_Enter>(*p)) room(*r);
        if (auto* m = behaviour_cast<Bgmove>(*p)) jump(*m);
        if (auto* z = behaviour_cast<Zoom_Touch>(*p)) hotspot(*z);
        if (auto* c = behaviour_cast<Container_Zoom>(*p)) inner_views(*c);
        if (auto* d = behaviour_cast<Door_script>(*p)) door(*d);
        if (auto* h = behaviour_cast<HitScript>(*p)) target(*h);
        if (auto* c = behaviour_cast<Object_Collect>(*p))
          removal(*c, "iobj_remove", c->iobj_remove, "iobj_conditions", &c->iobj_conditions);
        if (auto* l = behaviour_cast<NumberLock>(*p)) {
          removal(*l, "iobj_remove", l->iobj_remove, "iobj_conditions", &l->iobj_conditions);
          clue(*l, "saw_another_hint", l->saw_another_hint);
        }
        if (auto* f = behaviour_cast<puzzles::FramedPuzzle>(*p)) puzzle(*f);
      }
    });
    if (views_used_) view_contract();
    return std::move(problems_);
  }

 private:
  void problem(const Node& n, const Behaviour* b, std::string_view setting,
               const std::string& message) {
    std::string s;
    if (b) s = std::string(b->type().name) + (setting.empty() ? "" : ".") + std::string(setting);
    problems_.push_back({file_, path_of(n), s, message});
  }
  void global_problem(std::string_view setting, const std::string& message) {
    problem(g_.node(), &g_, setting, message);
  }
  // Once per controller setting, however many nodes need it.
  bool need_global(const NodeRef& ref, const char* setting, const char* why) {
    if (ref) return true;
    if (reported_.insert(setting).second)
      global_problem(setting, std::string("names no node, and ") + why);
    return false;
  }

  // The controller's Canvas and zoom container, or null after saying once that it is unset.
  Node* canvas() {
    return need_global(g_.Canvas, "Canvas", "the rooms and the arrows are found under it")
               ? g_.Canvas.get()
               : nullptr;
  }
  Node* container() {
    views_used_ = true;
    return need_global(g_.zoom_container, "zoom_container",
                       "the zoom views, the inner views and their buttons are found under it")
               ? g_.zoom_container.get()
               : nullptr;
  }

  void clue(const Behaviour& b, std::string_view setting, int n) {
    if (n != 0 && !content::in_flag_range(n))
      problem(b.node(), &b, setting,
              "clue " + number_text(n) + " is outside the flags, 0 to " +
                  number_text(content::kFlags - 1));
  }

  void clue_list(const Behaviour& b, std::string_view setting, const std::string& list) {
    if (list.empty()) return;
    for (const std::string& piece : content::split_commas(list)) {
      int n = 0;
      if (!content::parse_number(piece, n)) {
        problem(b.node(), &b, setting,
                "\"" + piece + "\" in \"" + list +
                    "\" is not a whole number (a list of clue numbers, as \"4,9\")");
        return;
      }
      if (!content::in_flag_range(n)) {
        problem(
            b.node(), &b, setting,
            "clue " + piece + " is outside the flags, 0 to " + number_text(content::kFlags - 1));
        return;
      }
    }
  }

  void conditions(const Behaviour& b, std::string_view setting, const std::string& text) {
    if (text.empty() || text == "0") return;
    if (std::string why = content::condition_problem(text); !why.empty())
      problem(b.node(), &b, setting, "condition \"" + text + "\" " + why);
  }

  // An object number that must come into the inventory: a collectible gives it.
  void object(const Behaviour& b, std::string_view setting, int n, const std::string& what) {
    if (collected_.count(n)) return;
    problem(b.node(), &b, setting,
            what + " object " + number_text(n) + ", and no collectible is object " +
                number_text(n) + " (a node \"obj" + number_text(n) + "\" with Object_Collect)");
  }

  // --- collectibles and the strip -------------------------------------------------------------

  void collectible(Object_Collect& c) {
    const Node& n = c.node();
    int number = 0;
    if (!content::number_after(n.name(), 3, number)) {
      problem(n, &c, "",
              "a collectible is named \"obj\" and its object number, as \"obj12\"; \"" + n.name() +
                  "\" gives none");
      return;
    }
    if (number < 1 || number >= content::kFlags) {
      problem(n, &c, "",
              "object " + number_text(number) + " is outside the objects, 1 to " +
                  number_text(content::kFlags - 1));
      return;
    }
    collected_.insert(number);
    const std::string child = number_text(number);
    if (need_global(g_.iBox, "iBox", "a collected object's box is made from it") &&
        !g_.iBox->child(child))
      problem(n, &c, "",
              "object " + child + " has no picture in the box template " + g_.iBox->path() +
                  " (its child \"" + child + "\")");
    if (need_global(g_.tween_mc, "tween_mc", "a collected object flies to the strip on it") &&
        !g_.tween_mc->child(child))
      problem(n, &c, "",
              "object " + child + " has no picture on the flight node " + g_.tween_mc->path() +
                  " (its child \"" + child + "\")");
    need_global(g_.Boxes, "Boxes", "a collected object's box goes into it");
    if (!g_.box_add && reported_.insert("box_add").second)
      global_problem("box_add", "names no box_add behaviour, and collected objects need it");
  }

  void removal(const Behaviour& b, std::string_view setting, int n,
               std::string_view conditions_setting, const std::string* text) {
    if (n != 0) object(b, setting, n, "removes");
    if (text) conditions(b, conditions_setting, *text);
  }

  // --- rooms and arrows -----------------------------------------------------------------------

  void room(const Bg_Enter& r) {
    clue_list(r, "seen_true", r.seen_true);
    for (auto [setting, n] :
         {std::pair{"left_bg_num", r.left_bg_num}, std::pair{"right_bg_num", r.right_bg_num}}) {
      Node* c = n == 0 ? nullptr : canvas();
      if (!c) continue;
      if ((!c->find("inventory/left_arw") || !c->find("inventory/right_arw")) &&
          reported_.insert("arrows").second)
        problem(r.node(), &r, setting,
                "a room with an arrow needs \"inventory/left_arw\" and "
                "\"inventory/right_arw\" under " +
                    c->path());
      if (!c->find("Bg" + number_text(n)))
        problem(r.node(), &r, setting,
                "the arrow leads to room " + number_text(n) + ", and there is no \"Bg" +
                    number_text(n) + "\" under " + c->path());
    }
  }

  void jump(const Bgmove& m) {
    const std::string& name = m.node().name();
    if (name == "left_arw" || name == "right_arw") return;
    int n = 0;
    if (!content::number_after(name, 3, n)) {
      problem(m.node(), &m, "",
              "a jump node's name is three characters and a room number, as \"jmp4\"; \"" + name +
                  "\" gives none");
      return;
    }
    if (Node* c = canvas(); c && !c->find("Bg" + number_text(n)))
      problem(m.node(), &m, "",
              "jumps to room " + number_text(n) + ", and there is no \"Bg" + number_text(n) +
                  "\" under " + c->path());
  }

  // --- zoom views and inner views -------------------------------------------------------------

  void hotspot(const Zoom_Touch& z) {
    clue_list(z, "seen_true", z.seen_true);
    conditions(z, "zoom_end_conditions", z.zoom_end_conditions);
    int n = z.zoom_num;
    // A bad number is the load's own problem.
    if (!content::name_number_problem(z.node(), n, "zoom_num").empty()) return;
    if (n == 0) content::number_after(z.node().name(), 4, n);
    const std::string view = "zoom" + number_text(n);
    if (Node* zc = container(); zc && !zc->child(view))
      problem(z.node(), &z, z.zoom_num ? "zoom_num" : "",
              "opens zoom view " + number_text(n) + ", and there is no \"" + view + "\" under " +
                  zc->path());
  }

  void inner_views(const Container_Zoom& c) {
    for (int k = 1; k <= Container_Zoom::kLists; ++k) {
      const std::string& text = c.inner(k);
      if (text.empty()) continue;
      const std::string setting = "inner" + number_text(k);
      const auto pieces = content::split_commas(text);
      int object_number = 0;
      if (!content::parse_number(pieces[0], object_number)) {
        problem(c.node(), &c, setting,
                "\"" + text + "\" begins with \"" + pieces[0] +
                    "\", not an object number (the object that opens the view, then clue "
                    "numbers)");
        continue;
      }
      object(c, setting, object_number, "the inner view opens with");
      for (std::size_t i = 1; i < pieces.size(); ++i) {
        int clue_number = 0;
        if (!content::parse_number(pieces[i], clue_number) ||
            !content::in_flag_range(clue_number)) {
          problem(c.node(), &c, setting,
                  "\"" + pieces[i] + "\" in \"" + text + "\" is not a clue number, 0 to " +
                      number_text(content::kFlags - 1));
          break;
        }
      }
      if (Node* zc = container(); zc && !zc->child(setting))
        problem(c.node(), &c, setting,
                "there is no inner view \"" + setting + "\" under " + zc->path());
    }
  }

  // What every zoom view needs of the container: the backdrops and the close button.
  void view_contract() {
    Node* zc = g_.zoom_container.get();
    if (!zc) return;
    for (const char* name : {"bg", "ibg", "zoom_close"})
      if (!zc->child(name))
        problem(*zc, nullptr, "",
                std::string("the zoom views need \"") + name + "\" here (" +
                    (std::string_view(name) == "bg"    ? "the zoom backdrop"
                     : std::string_view(name) == "ibg" ? "the inner views' backdrop"
                                                       : "the close button, with Click_fun") +
                    ")");
    if (Node* close = zc->child("zoom_close"); close && !close->get<Click_fun>())
      problem(*close, nullptr, "",
              "the close button needs Click_fun (and a collider) to close the views");
    if (skip_needed_ && !zc->child("skip"))
      problem(*zc, nullptr, "",
              "a puzzle offers its skip button, and there is no \"skip\" here (" +
                  skip_needed_->path() + ")");
  }

  // --- doors and hit targets ------------------------------------------------------------------

  void door(const Door_script& d) {
    clue(d, "saw_another_hint", d.saw_another_hint);
    if (d.iobj_remove != 0) object(d, "iobj_remove", d.iobj_remove, "removes");
  }

  void target(const HitScript& h) {
    const Node& n = h.node();
    clue(h, "Saw_Another_Hint", h.Saw_Another_Hint);
    int board_number = 0;
    if (h.Board_val == 0 && !content::number_after(n.name(), 5, board_number))
      problem(n, &h, "Board_val",
              "is 0 and the name \"" + n.name() +
                  "\" holds no number after its first five characters, so the target never "
                  "sets itself up");
    if (h.hit_arr.empty()) {
      problem(n, &h, "hit_arr", "is empty: a target takes at least one object");
      return;
    }
    // Drops reach a board (its name holds "board", or a slot's grandparent's does) and the
    // two key locks; any other target only shows what its flags say, set by another.
    const std::string& name = n.name();
    const bool board = name.find("board") != std::string::npos;
    if (name.find("key_hit") != std::string::npos) {
      if (name != "key_hit1" && name != "key_hit2")
        problem(n, &h, "",
                "the key locks are \"key_hit1\" and \"key_hit2\"; drops on \"" + name +
                    "\" are never taken");
      else
        object(h, "", kKeyObject, "a key lock takes");
    }
    for (int v : h.hit_arr)
      if (!content::in_flag_range(v)) {
        problem(n, &h, "hit_arr",
                "number " + number_text(v) + " is outside the flags, 0 to " +
                    number_text(content::kFlags - 1));
        return;
      }
    if (h.hit_arr.size() == 1) {
      if (board) object(h, "hit_arr", h.hit_arr[0], "takes");
      return;
    }
    for (std::size_t i = 0; i < h.hit_arr.size(); ++i) {
      const int v = h.hit_arr[i];
      if (i > 0 && v != h.hit_arr[i - 1] + 1)
        problem(n, &h, "hit_arr",
                "the slots of a board are consecutive numbers; " + number_text(v) + " follows " +
                    number_text(h.hit_arr[i - 1]));
      if (!h.slot(v))
        problem(n, &h, "hit_arr",
                "slot " + number_text(v) + " has no node \"panel/" + number_text(v) + "\"");
      // The slot dropped on (Hit_Type 1) or the one of the object's own number (2): the
      // objects from the first slot's number to the last one's are taken.
      if (board) object(h, "hit_arr", v, "takes");
    }
  }

  // --- puzzles --------------------------------------------------------------------------------

  void puzzle(const puzzles::FramedPuzzle& p) {
    const Node& n = p.node();
    const puzzles::PuzzleData& d = p.frame().data();
    if (!behaviour_cast<NumberLock>(p)) {
      if (d.iobj_remove != 0) object(p, "", d.iobj_remove, "its solve removes");
      conditions(p, "", d.iobj_conditions);
    }
    if (p.offers_skip() && !skip_needed_) skip_needed_ = &n;
    Node* zc = container();
    for (const Node* a = n.parent(); a; a = a->parent()) {
      int k = 0;
      if (a->parent() == zc && a->name().rfind("zoom", 0) == 0 &&
          content::number_after(a->name(), 4, k))
        return;
    }
    problem(n, &p, "",
            "a puzzle plays inside a zoom view (a node \"zoom<n>\" under " +
                (zc ? zc->path() : std::string("Global.zoom_container")) +
                "): its solve marks the view's number solved and closes it");
  }

  Global& g_;
  std::string file_;
  std::vector<SceneProblem> problems_;
  std::set<int> collected_;
  std::set<std::string> reported_;
  bool views_used_ = false;
  const Node* skip_needed_ = nullptr;
};

}  // namespace

std::vector<SceneProblem> check_play_rules(World& world, const std::string& file) {
  Global* g = world.root().get<Global>();
  if (!g) return {};
  return PlayCheck(*g, file).run();
}

}  // namespace lodge
