#include "engine/json_helper.hpp"

#include <nlohmann/json.hpp>

namespace lodge::JsonHelper {

namespace {
// Records are one array of flat objects: anything nested deeper is no member of theirs and is
// dropped while parsing, so a deeply nested body costs nothing to hold.
constexpr int kKeptDepth = 1;
}  // namespace

std::optional<std::vector<std::map<std::string, std::string, std::less<>>>> string_records(
    std::string_view text) {
  using nlohmann::json;
  json::parser_callback_t keep = [](int depth, json::parse_event_t event, json&) {
    return !(depth > kKeptDepth && (event == json::parse_event_t::object_start ||
                                    event == json::parse_event_t::array_start));
  };
  json doc = json::parse(text.begin(), text.end(), keep, false);
  if (doc.is_discarded() || !doc.is_array()) return std::nullopt;
  std::vector<std::map<std::string, std::string, std::less<>>> out;
  out.reserve(doc.size());
  for (const json& item : doc) {
    if (!item.is_object()) return std::nullopt;
    auto& record = out.emplace_back();
    for (auto& [key, value] : item.items())
      if (value.is_string()) record.emplace(key, value.get<std::string>());
  }
  return out;
}

}  // namespace lodge::JsonHelper
