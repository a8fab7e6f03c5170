#include "rooms/view_rules.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/world.hpp"
#include "game/global.hpp"
#include "items/item_support.hpp"
#include "platform/url_opener.hpp"

namespace lodge::rooms {

bool resolve_number(const Node& node, int& number) {
  return number != 0 || content::name_number(node, 4, number);
}

void set_child_active(Node& node, std::string_view child, bool on) {
  if (Node* c = node.child(child)) c->set_active(on);
}

void apply_lists(const std::vector<NodeRef>& hide, const std::vector<NodeRef>& show) {
  for (const NodeRef& n : hide)
    if (n) n->set_active(false);
  for (const NodeRef& n : show)
    if (n) n->set_active(true);
}

bool mark_clues_seen(Global& g, const Node& where, std::string_view list) {
  while (true) {
    auto comma = list.find(',');
    std::string_view piece = list.substr(0, comma);
    int n = 0;
    if (!content::parse_number(piece, n)) {
      where.world().log().error(where.path() + ": seen_true piece \"" + std::string(piece) +
                                "\" is not a whole number");
      return false;
    }
    if (!content::flag_index_ok(where, g.seen_arr, n, "clue number")) return false;
    g.seen_arr[static_cast<std::size_t>(n)] = true;
    g.SaveGame();
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

void open_web_address(const Node& who, const std::string& url) {
  World& w = who.world();
  if (!is_web_address(url)) {
    w.log().error(who.path() + ": \"" + url + "\" is not an http or https address; not opened");
    return;
  }
  UrlOpener* opener = w.services().opener;
  if (!opener) {
    w.log().warning(who.path() + ": this host cannot open web addresses");
    return;
  }
  if (!opener->open(url)) w.log().warning(who.path() + ": could not open " + url);
}

std::string float_text(float value) {
  // The shortest text that reads back as the same float, fixed or with an exponent, whichever
  // is shorter (as to_chars writes it, which not every standard library the game is built
  // with has for floating point).
  if (!std::isfinite(value)) return value != value ? "nan" : value < 0 ? "-inf" : "inf";
  char buf[64];
  std::string fixed, exponent;
  for (int decimals = 0; decimals <= 60 && fixed.empty(); ++decimals) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) fixed = buf;
  }
  for (int digits = 0; digits <= 9 && exponent.empty(); ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) exponent = buf;
  }
  if (fixed.empty()) return exponent;
  return exponent.size() < fixed.size() ? exponent : fixed;
}

ViewSwitch& ViewSwitch::canvas(const std::string& path, bool on) {
  if (!found_) return *this;
  Node* n = g_.canvas_need(path);
  found_ = n != nullptr;
  steps_.emplace_back(n, on);
  return *this;
}

ViewSwitch& ViewSwitch::zoom_container(const std::string& name, bool on) {
  if (!found_) return *this;
  Node* zc = g_.zoom_container.get();
  Node* n = zc ? zc->find(name) : nullptr;
  if (!n)
    g_.world().log().error("scene: no node \"" + name + "\" under " +
                           (zc ? zc->path() : std::string("an unset zoom_container")));
  found_ = n != nullptr;
  steps_.emplace_back(n, on);
  return *this;
}

bool ViewSwitch::apply() const {
  if (!found_) return false;
  for (auto [n, on] : steps_) n->set_active(on);
  return true;
}

}  // namespace lodge::rooms
