#pragma once

// Reads downloaded JSON arrays of plain records: the more-games list, the advert-controller
// list. Each record names its string members in `describe`, as behaviours do their settings.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fields.hpp"

namespace lodge::JsonHelper {

// The string members of each object of a JSON array, in order; nothing when the text is not a
// JSON array of objects (an error page, a truncated body, `{}`). A member that is not a string
// is left out, so its record field stays empty.
std::optional<std::vector<std::map<std::string, std::string, std::less<>>>> string_records(
    std::string_view json);

// Records of type T from a JSON array of objects: each string member fills the field of that
// name; unknown keys are ignored and missing members left empty.
template <class T>
std::optional<std::vector<T>> GetArray(std::string_view json) {
  auto objects = string_records(json);
  if (!objects) return std::nullopt;
  std::vector<T> out(objects->size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    Fields fields;
    out[i].describe(fields);
    for (const Field& f : fields.fields()) {
      if (f.ops != &field_ops<std::string>()) continue;
      auto it = (*objects)[i].find(f.name);
      if (it != (*objects)[i].end()) *static_cast<std::string*>(f.member) = it->second;
    }
  }
  return out;
}

}  // namespace lodge::JsonHelper
