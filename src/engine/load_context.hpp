#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/fields.hpp"

namespace lodge {

// What loading a setting needs from the scene around it.
struct LoadContext {
  struct PendingRef {
    NodeRef* ref;
    std::string path;
    Node* base;  // the node the setting sits on
    const FieldOps* ops;
    std::string node_path;
    std::string setting;
  };

  const Assets* assets = nullptr;
  Node* base = nullptr;
  std::string node_path;  // for messages
  std::string setting;    // the setting being read, with list indices ("sounds[2].clip")
  std::vector<PendingRef> refs;
  std::function<void(const std::string& node_path, const std::string& setting,
                     const std::string& message)>
      error;

  void fail(const std::string& message) { error(node_path, setting, message); }
};

// Reads one setting's JSON value into its member; reports problems through ctx and returns
// false when there was one.
bool load_field(const FieldOps& ops, void* member, const void* json, LoadContext& ctx);

// Resolves a reference written in a scene: "a/b" from the scene root, "./a" or "../a" from
// the node the setting sits on. Empty means none.
Node* resolve_path(Node& scene_root, Node& base, std::string_view path);

}  // namespace lodge
