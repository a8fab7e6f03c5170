#pragma once

// Small helpers the item behaviours share: reading the numbers that node names end in,
// progress flags read and written with their content errors, and scene settings that are
// named enumerations.

#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/fields.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"

namespace lodge::items {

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

// The number after the first `skip` characters of the node's name, or a logged content error
// naming the node.
inline bool name_number(const Node& node, std::size_t skip, int& out) {
  const std::string& name = node.name();
  if (name.size() > skip && parse_number(std::string_view(name).substr(skip), out)) return true;
  node.world().log().error(
      node.path() + ": the name \"" + name + "\" " +
      (skip == 0 ? std::string("is not a whole number")
                 : "holds no number after its first " + std::to_string(skip) + " characters"));
  return false;
}

// A progress flag index is usable: within 0 to 104 and within the array (a save file may hold
// shorter ones). Otherwise one error line names the node.
inline bool flag_index_ok(const Node& node, const std::vector<bool>& flags, int index,
                          std::string_view what) {
  if (index >= 0 && index < 105 && static_cast<std::size_t>(index) < flags.size()) return true;
  node.world().log().error(node.path() + ": " + std::string(what) + " " + std::to_string(index) +
                           (index >= 0 && index < 105 ? " is past the end of the loaded flags"
                                                      : " is outside 0 to 104"));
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

inline const char* bool_text(bool b) {
  return b ? "True" : "False";
}

inline void set_sprite_shown(Node& n, bool on) {
  if (Sprite* s = n.sprite()) s->enabled = on;
}

// Plays the clip a node carries: its autoplay clip, else its first. False when it has none.
inline bool play_clip(Node& n) {
  ClipAnimation* a = n.animation();
  if (!a) return false;
  const Clip* c = a->autoplay;
  if (!c)
    for (const Clip* k : a->clips)
      if (k) {
        c = k;
        break;
      }
  return c && a->play(c->name);
}

inline bool has_clip(const Node* n) {
  if (!n || !n->animation()) return false;
  if (n->animation()->autoplay) return true;
  for (const Clip* k : n->animation()->clips)
    if (k) return true;
  return false;
}

// A scene setting of enumeration type E, written as one of its names or as its number.
template <class E, std::size_t N>
struct EnumSetting {
  static const FieldOps& ops(const std::array<const char*, N>& names) {
    static const std::array<const char*, N>* table = &names;
    static const FieldOps o{
        FieldKind::scalar, "name or number",
        [](void* m, const void* jp, LoadContext&) -> std::string {
          const auto& j = *static_cast<const nlohmann::json*>(jp);
          if (j.is_number_integer()) {
            auto v = j.get<long long>();
            if (v >= 0 && v < static_cast<long long>(N)) {
              *static_cast<E*>(m) = static_cast<E>(v);
              return {};
            }
          } else if (j.is_string()) {
            for (std::size_t i = 0; i < N; ++i)
              if (j.get<std::string>() == (*table)[i]) {
                *static_cast<E*>(m) = static_cast<E>(i);
                return {};
              }
          }
          std::string want = "expected one of";
          for (std::size_t i = 0; i < N; ++i) want += std::string(i ? ", " : " ") + (*table)[i];
          return want + " (or its number 0 to " + std::to_string(N - 1) + ")";
        },
        [](void* dst, const void* src) { *static_cast<E*>(dst) = *static_cast<const E*>(src); }};
    return o;
  }
};

}  // namespace lodge::items
