#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fields.hpp"

namespace lodge {

// What loading a setting needs from the scene around it.
struct LoadContext {
  // One step of the setting being read: a name, or a list index. The steps become a text
  // ("sounds[2].clip") only for a message: a scene that loads builds none.
  struct Step {
    static constexpr std::size_t kName = static_cast<std::size_t>(-1);
    std::string_view name;
    std::size_t index = kName;
  };
  struct PendingRef {
    NodeRef* ref;
    std::string path;
    Node* base;  // the node the setting sits on, which names it in a message
    const FieldOps* ops;
    std::string setting;
  };

  const Assets* assets = nullptr;
  Node* base = nullptr;
  // The setting being read; every name in it outlives the read (the document's own keys, the
  // behaviours' type names, literals).
  std::vector<Step> setting;
  std::vector<PendingRef> refs;
  // Reports a problem with the setting being read, on the node being read.
  std::function<void(const LoadContext& ctx, const std::string& message)> error;

  std::string setting_text() const;
  void fail(const std::string& message) { error(*this, message); }
};

// Reads one setting's JSON value into its member; reports problems through ctx and returns
// false when there was one.
bool load_field(const FieldOps& ops, void* member, const void* json, LoadContext& ctx);

// Resolves a reference written in a scene: "a/b" from the scene root, "./a" or "../a" from
// the node the setting sits on. Empty means none.
Node* resolve_path(Node& scene_root, Node& base, std::string_view path);

}  // namespace lodge
