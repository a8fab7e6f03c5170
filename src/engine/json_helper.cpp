#include "engine/json_helper.hpp"

#include "engine/scene_value.hpp"

namespace lodge::JsonHelper {

std::optional<std::vector<std::map<std::string, std::string, std::less<>>>> string_records(
    std::string_view text) {
  // Read as the scene is, into plain values in a few blocks: one JSON reader in the page's
  // module, not two. A deeply nested body costs a few words a value, within the list's cap.
  SceneDocument doc;
  SceneDocument::Failure failure;
  if (!doc.parse(text, failure) || !doc.root().is_array()) return std::nullopt;
  std::vector<std::map<std::string, std::string, std::less<>>> out;
  out.reserve(doc.root().size());
  for (const SceneValue& item : doc.root().items()) {
    if (!item.is_object()) return std::nullopt;
    auto& record = out.emplace_back();
    for (const auto& [key, value] : item.members())
      if (value.is_string()) record.emplace(key, value.get<std::string>());
  }
  return out;
}

}  // namespace lodge::JsonHelper
