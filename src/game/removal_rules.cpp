// Spent objects leave the inventory: at once, or 1 s after a condition string held.
#include <charconv>

#include "engine/world.hpp"
#include "game/conditions.hpp"
#include "game/global.hpp"
#include "items/box_add.hpp"
#include "items/item_support.hpp"

namespace lodge {

bool Global::conditions_hold(const std::string& cond_str, bool logged) {
  Log& log = world().log();
  const auto items = lodge::content::split_commas(cond_str);
  const auto runs = lodge::content::digit_runs(cond_str);
  auto content_error = [&](const std::string& what) {
    if (logged) log.error("condition \"" + cond_str + "\": " + what);
    return false;
  };
  if (runs.size() < 2) return content_error("holds no number");
  if (logged)
    log.info(runs[1] + "...remove...." + std::to_string(items.size()) + "...." + items[0]);

  std::size_t met = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    if (i + 1 >= runs.size()) return content_error("item \"" + item + "\" has no number");
    const std::string& run = runs[i + 1];
    bool item_met = false;
    struct Keyword {
      const char* word;
      const std::vector<bool>* flags;
    };
    const Keyword keywords[] = {
        {"obj", &obj_arr}, {"seen", &seen_arr}, {"code", &code_arr}, {"door", &door_arr}};
    for (const Keyword& k : keywords) {
      if (item_met || item.find(k.word) == std::string::npos) continue;
      int n = 0;
      auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), n);
      if (ec != std::errc() || end != run.data() + run.size() || run.empty())
        return content_error("item \"" + item + "\" has no usable number");
      if (n < 0 || static_cast<std::size_t>(n) >= k.flags->size())
        return content_error("number " + run + " is outside the flags");
      item_met = (*k.flags)[static_cast<std::size_t>(n)];
    }
    if (logged) log.info(item + "..." + std::to_string(i) + "...true..." + run);
    if (item_met) ++met;
  }
  return met == items.size();
}

void Global::iobj_remove_conditions(const std::string& cond_str, int iobj_val) {
  if (cond_str.empty() || cond_str == "0" || conditions_hold(cond_str)) {
    remove_iobj = iobj_val;
    // Every request that held gets its own removal, in the order they came.
    pending_removals_.push_back(iobj_val);
    invoke(&Global::iobj_remove_global, 1.0f);
  }
}

void Global::iobj_remove_global() {
  int v = remove_iobj;
  if (!pending_removals_.empty()) {
    v = pending_removals_.front();
    pending_removals_.erase(pending_removals_.begin());
  }
  remove_from_inventory(v);
}

void Global::iobj_remove_fun(int remove_val) {
  remove_from_inventory(remove_val);
}

void Global::remove_from_inventory(int v) {
  auto it = std::find(inv_arr.begin(), inv_arr.end(), v);
  if (it == inv_arr.end()) {
    world().log().error("inventry obj remove problem...." + std::to_string(v));
    return;
  }
  Play_Sound("iobj_remove_snd");
  const auto p = static_cast<std::size_t>(it - inv_arr.begin());
  Node* strip = Boxes.get();
  lodge::box_add* boxes = box_add.get();
  // Box p of the list, not counting boxes already on their way out: a box removed earlier in
  // this frame stays a child until the frame ends.
  std::vector<Node*> staying = strip ? lodge::box_add::staying_boxes(*strip) : std::vector<Node*>{};
  Node* box = p < staying.size() ? staying[p] : nullptr;
  if (!box || !boxes) {
    world().log().error("inventory: no box " + std::to_string(p) + " in the strip for object " +
                        std::to_string(v));
    return;
  }
  boxes->i_remove(*box);
  inv_arr.erase(it);
  SaveGame();
}

void Global::test_fun(const std::string& zoomnum, bool clue, int remove, int hint) {
  Node* overlay = testing_mc.get();
  if (!overlay) return;
  if (build() == BuildKind::phone || !testing) {
    overlay->set_active(false);
    return;
  }
  auto set = [&](const char* child, const std::string& text) {
    if (Node* n = overlay->child(child); n && n->text()) n->text()->text = text;
  };
  Node* view = overlay->child("view");
  if (zoom) {
    if (view) view->set_active(true);
    set("zoom", "Zoom-" + zoomnum);
    set("clue", std::string("Clue-") + (clue ? "True" : "False"));
    set("i_remove", "Remove-" + std::to_string(remove));
    set("hint", "Hint-" + std::to_string(hint));
  } else {
    set("zoom", "");
    set("clue", "Hint Showing-" + zoomnum);
    set("i_remove", "");
    set("hint", "");
    if (view) view->set_active(false);
  }
  overlay->set_active(true);
}

}  // namespace lodge
