#pragma once

// Small helpers the item behaviours share: shown pictures, clips, and scene settings that are
// named enumerations. Node names, flag indices and missing nodes: game/content.hpp.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene_value.hpp"

#include "engine/fields.hpp"
#include "engine/node.hpp"
#include "engine/world.hpp"
#include "game/content.hpp"

namespace lodge::items {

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
          const auto& j = *static_cast<const SceneValue*>(jp);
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
