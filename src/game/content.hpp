#pragma once

// What every behaviour of the game does with its scene: finds a named node or reports the
// content error, checks that a content number indexes a progress flag, reads the number a node
// name ends in. One place for each, so every content error reads alike and names its node.
//
// A content error stops the step that meets it: the helpers log one error line and return
// false (or null); the caller returns.

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "engine/node.hpp"
#include "engine/world.hpp"
#include "game/save_data.hpp"

namespace lodge::content {

// Content numbers (objects, hits, doors, zoom views, clues) index the progress flags: 0 to
// kFlags - 1.
inline constexpr int kFlags = static_cast<int>(kFlagCount);

inline bool in_flag_range(int index) {
  return index >= 0 && index < kFlags;
}

// The text cut at every comma, empty pieces kept ("door3," gives "door3" and "").
inline std::vector<std::string> split_commas(std::string_view s) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == ',')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// A whole decimal number filling all of `s`.
inline bool parse_number(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// The number after the first `skip` characters of a name, without logging.
inline bool number_after(std::string_view name, std::size_t skip, int& out) {
  return name.size() > skip && parse_number(name.substr(skip), out);
}

// The number after the first `skip` characters of the node's name, or a logged content error
// naming the node.
inline bool name_number(const Node& node, std::size_t skip, int& out) {
  const std::string& name = node.name();
  if (number_after(name, skip, out)) return true;
  node.world().log().error(
      node.path() + ": the name \"" + name + "\" " +
      (skip == 0 ? std::string("is not a whole number")
                 : "holds no number after its first " + std::to_string(skip) + " characters"));
  return false;
}

// What a scene check reports for a setting whose 0 means "the number after the name's first
// `skip` characters": "" when the number is there and indexes a flag.
inline std::string name_number_problem(const Node& node, int number, std::string_view setting,
                                       std::size_t skip = 4) {
  if (number == 0 && !number_after(node.name(), skip, number))
    return std::string(setting) + " is 0 and the name \"" + node.name() +
           "\" holds no number after its first " + std::to_string(skip) + " characters";
  if (!in_flag_range(number))
    return std::string(setting) + " " + std::to_string(number) + " is outside 0 to " +
           std::to_string(kFlags - 1);
  return {};
}

// A progress flag index is usable: within the flag range and within the array (a save file may
// hold shorter ones). Otherwise one error line names the node.
inline bool flag_index_ok(const Node& node, const std::vector<bool>& flags, int index,
                          std::string_view what) {
  if (in_flag_range(index) && static_cast<std::size_t>(index) < flags.size()) return true;
  node.world().log().error(node.path() + ": " + std::string(what) + " " + std::to_string(index) +
                           (in_flag_range(index)
                                ? " is past the end of the loaded flags"
                                : " is outside 0 to " + std::to_string(kFlags - 1)));
  return false;
}

inline bool flag_at(const std::vector<bool>& flags, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < flags.size() &&
         flags[static_cast<std::size_t>(index)];
}

inline void set_flag(std::vector<bool>& flags, int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < flags.size())
    flags[static_cast<std::size_t>(index)] = true;
}

// The node at `path` below `base`, or null with one error line naming the node that asked.
inline Node* need(const Node& base, std::string_view path, const Node& asker) {
  if (Node* n = base.find(path)) return n;
  asker.world().log().error(asker.path() + ": no node \"" + std::string(path) + "\" under " +
                            base.path());
  return nullptr;
}

}  // namespace lodge::content
