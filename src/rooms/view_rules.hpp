#pragma once

// Small rules the zoom hotspots and the doors share. The number in a name and the flag indices
// use the game's content helpers (game/content.hpp), so their content errors read alike.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/fields.hpp"

namespace lodge {

class Global;
class Node;

namespace rooms {

// Takes a node's own number from its name after its first four characters when `number` is
// still 0. A name without its number is logged as a content error naming the node; false then.
bool resolve_number(const Node& node, int& number);

// Shows or hides a child by name, when the node has it.
void set_child_active(Node& node, std::string_view child, bool on);

// Hides every node of `hide`, then shows every node of `show`; entries whose node is gone
// are passed over.
void apply_lists(const std::vector<NodeRef>& hide, const std::vector<NodeRef>& show);

// Marks each clue of a comma-separated list ("4,9") as seen, saving after each. A piece that
// is not a whole number, or a number outside the flags, is a content error that stops the list
// there; false then.
bool mark_clues_seen(Global& g, const Node& where, std::string_view list);

// Hands a web address to the system's opener as a value, never as part of a script the page
// runs, and only an http or https address; anything else is logged, naming the node.
void open_web_address(const Node& who, const std::string& url);

// A number as the game's log lines write it: the shortest text that reads back the same
// ("100", "0.01", "1.5").
std::string float_text(float value);

// The nodes a switch between the room and a zoom view shows and hides, all found before any
// changes: a scene that lacks one gets one error line and a view left as it was.
class ViewSwitch {
 public:
  explicit ViewSwitch(const Global& g) : g_(g) {}
  // A node under `Global.Canvas`, or under `Global.zoom_container`, to show or hide.
  ViewSwitch& canvas(const std::string& path, bool on);
  ViewSwitch& zoom_container(const std::string& name, bool on);
  bool found() const { return found_; }
  // The last node named, or null.
  Node* last() const { return steps_.empty() ? nullptr : steps_.back().first; }
  // Shows and hides them all, in order; nothing when one was missing.
  bool apply() const;

 private:
  const Global& g_;
  std::vector<std::pair<Node*, bool>> steps_;
  bool found_ = true;
};

}  // namespace rooms
}  // namespace lodge
