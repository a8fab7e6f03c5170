#include "game/save_data.hpp"

#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/nrbf/reader.hpp"
#include "platform/nrbf/writer.hpp"

namespace lodge {
namespace {

using nrbf::Error;
using nrbf::PrimitiveType;

constexpr std::string_view kLibraryName =
    "GameCode, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kRootClass = "Global+SaveData";
constexpr std::string_view kListClass = "System.Collections.ArrayList";
constexpr std::string_view kBoxedIntClass = "System.Int32";

constexpr std::array<std::string_view, 7> kMemberNames = {
    "hit_arr", "obj_eff_arr1", "obj_arr", "seen_arr", "code_arr", "door_arr", "inv_arr"};
constexpr std::size_t kFlagArrays = 6;
constexpr std::array<std::vector<bool> SaveData::*, kFlagArrays> kFlagMembers = {
    &SaveData::hit_arr,  &SaveData::obj_eff_arr1, &SaveData::obj_arr,
    &SaveData::seen_arr, &SaveData::code_arr,     &SaveData::door_arr};
constexpr std::array<std::string_view, 3> kListMembers = {"_items", "_size", "_version"};

constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kFirstArrayId = 3;
constexpr int32_t kListId = kFirstArrayId + static_cast<int32_t>(kFlagArrays);
constexpr int32_t kItemsId = kListId + 1;

// The list's backing store grows from 4 by doubling, as the runtime's own list does, so a save
// written here matches one written by the runtime byte for byte.
int32_t store_capacity(std::size_t size) {
  std::size_t capacity = 4;
  while (capacity < size) capacity *= 2;
  return static_cast<int32_t>(capacity);
}

Error fail(std::string what) {
  return Error{"not a save record: " + std::move(what)};
}

std::string in_quotes(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  out += s;
  out += '"';
  return out;
}

const nrbf::Object* referenced(const nrbf::Graph& graph, const nrbf::Value& v) {
  const auto* ref = std::get_if<nrbf::Ref>(&v);
  return ref ? graph.find(ref->id) : nullptr;
}

std::optional<Error> decode_flags(const nrbf::Graph& graph, const nrbf::Value& v,
                                  std::string_view name, std::vector<bool>& out) {
  const nrbf::Object* obj = referenced(graph, v);
  const nrbf::ArrayObject* array = obj ? obj->as_array() : nullptr;
  if (!array || array->item_type.type != nrbf::BinaryType::Primitive ||
      array->item_type.primitive != PrimitiveType::Boolean || !array->single_zero_based()) {
    return fail(in_quotes(name) + " is not a zero-based array of Boolean");
  }
  // Few flags are set, so runs of eight clear entries are skipped a word at a time.
  const std::vector<uint8_t>& raw = array->raw;
  const std::size_t n = raw.size();
  out = std::vector<bool>(n, false);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, raw.data() + i, 8);
    if (word == 0) continue;
    for (std::size_t k = i; k < i + 8; ++k) {
      if (raw[k]) out[k] = true;
    }
  }
  for (; i < n; ++i) {
    if (raw[i]) out[i] = true;
  }
  return std::nullopt;
}

std::optional<int32_t> boxed_int(const nrbf::Graph& graph, const nrbf::Value& v) {
  if (const auto* p = std::get_if<nrbf::Primitive>(&v)) return p->as_int32();
  const nrbf::Object* obj = referenced(graph, v);
  const nrbf::ClassObject* cls = obj ? obj->as_class() : nullptr;
  if (!cls || cls->info->name != kBoxedIntClass || cls->values.size() != 1) return std::nullopt;
  const nrbf::Value* value = cls->member("m_value");
  const auto* p = value ? std::get_if<nrbf::Primitive>(value) : nullptr;
  return p ? p->as_int32() : std::nullopt;
}

std::optional<Error> decode_list(const nrbf::Graph& graph, const nrbf::Value& v,
                                 std::vector<int>& out) {
  const nrbf::Object* obj = referenced(graph, v);
  const nrbf::ClassObject* list = obj ? obj->as_class() : nullptr;
  if (!list || list->info->name != kListClass) {
    return fail("\"inv_arr\" is not a " + std::string(kListClass));
  }
  const nrbf::Value* items_value = list->member("_items");
  const nrbf::Value* size_value = list->member("_size");
  if (!items_value || !size_value) return fail("the list lacks _items or _size");
  const auto* size_prim = std::get_if<nrbf::Primitive>(size_value);
  const std::optional<int32_t> size = size_prim ? size_prim->as_int32() : std::nullopt;
  if (!size || *size < 0) return fail("the list's _size is not a count");

  const nrbf::Object* items_obj = referenced(graph, *items_value);
  const nrbf::ArrayObject* items = items_obj ? items_obj->as_array() : nullptr;
  if (!items || items->item_type.type != nrbf::BinaryType::Object || !items->single_zero_based()) {
    return fail("the list's _items is not a zero-based array of objects");
  }
  if (*size > items->size()) {
    return fail("_size " + std::to_string(*size) + " exceeds the " + std::to_string(items->size()) +
                " entries of _items");
  }
  out.clear();
  out.reserve(static_cast<std::size_t>(*size));
  for (const nrbf::ItemRun& run : items->items) {
    for (int32_t k = 0; k < run.count && std::ssize(out) < *size; ++k) {
      const std::optional<int32_t> item = boxed_int(graph, run.value);
      if (!item) {
        return fail("list item " + std::to_string(out.size()) + " is not a boxed 32-bit integer");
      }
      out.push_back(*item);
    }
    if (std::ssize(out) == *size) break;
  }
  return std::nullopt;
}

std::optional<PrimitiveType> untyped_member(std::string_view cls, std::string_view member) {
  if (cls == kListClass && (member == "_size" || member == "_version")) {
    return PrimitiveType::Int32;
  }
  if (cls == kBoxedIntClass && member == "m_value") return PrimitiveType::Int32;
  return std::nullopt;
}

std::optional<int64_t> json_int(const nlohmann::json& j) {
  if (j.is_number_unsigned()) {
    const auto u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (j.is_number_integer()) return j.get<int64_t>();
  return std::nullopt;
}

}  // namespace

nrbf::Result<SaveData> decode_save(std::span<const uint8_t> bytes) {
  nrbf::ReadOptions options;
  options.untyped_member_primitive = untyped_member;
  auto read = nrbf::read(bytes, options);
  if (!read) return read.error();
  const nrbf::Graph& graph = read.value();

  const nrbf::ClassObject* root = graph.root()->as_class();
  if (!root || root->info->name != kRootClass) {
    return fail("the root object is not a " + std::string(kRootClass));
  }
  std::array<const nrbf::Value*, kMemberNames.size()> slots{};
  const auto& names = root->info->member_names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::size_t k = 0;
    while (k < kMemberNames.size() && kMemberNames[k] != names[i]) ++k;
    if (k == kMemberNames.size()) return fail("unexpected member " + in_quotes(names[i]));
    if (slots[k]) return fail("member " + in_quotes(names[i]) + " appears twice");
    slots[k] = &root->values[i];
  }
  // Empty to start with: every member is replaced, so the class defaults would be wasted.
  SaveData data{{}, {}, {}, {}, {}, {}, {}};
  for (std::size_t k = 0; k < kMemberNames.size(); ++k) {
    if (!slots[k]) return fail("member " + in_quotes(kMemberNames[k]) + " is missing");
    std::optional<Error> error =
        k < kFlagArrays ? decode_flags(graph, *slots[k], kMemberNames[k], data.*kFlagMembers[k])
                        : decode_list(graph, *slots[k], data.inv_arr);
    if (error) return std::move(*error);
  }
  return data;
}

std::vector<uint8_t> encode_save(const SaveData& data) {
  static const std::array<nrbf::TypeInfo, 7> kMemberTypes = {
      nrbf::TypeInfo::primitive_array(PrimitiveType::Boolean),
      nrbf::TypeInfo::primitive_array(PrimitiveType::Boolean),
      nrbf::TypeInfo::primitive_array(PrimitiveType::Boolean),
      nrbf::TypeInfo::primitive_array(PrimitiveType::Boolean),
      nrbf::TypeInfo::primitive_array(PrimitiveType::Boolean),
      nrbf::TypeInfo::primitive_array(PrimitiveType::Boolean),
      nrbf::TypeInfo::system_class(std::string(kListClass))};
  static const std::array<nrbf::TypeInfo, 3> kListTypes = {
      nrbf::TypeInfo::of(nrbf::BinaryType::ObjectArray),
      nrbf::TypeInfo::of_primitive(PrimitiveType::Int32),
      nrbf::TypeInfo::of_primitive(PrimitiveType::Int32)};

  std::size_t flags = 0;
  for (auto member : kFlagMembers) flags += (data.*member).size();
  const int32_t capacity = store_capacity(data.inv_arr.size());
  nrbf::Writer w(400 + flags + 10 * static_cast<std::size_t>(capacity));

  w.header(kRootId);
  w.library(kLibraryId, kLibraryName);
  w.class_with_members_and_types(kRootId, kRootClass, kMemberNames, kMemberTypes, kLibraryId);
  for (std::size_t i = 0; i < kFlagArrays; ++i) {
    w.member_reference(kFirstArrayId + static_cast<int32_t>(i));
  }
  w.member_reference(kListId);
  for (std::size_t i = 0; i < kFlagArrays; ++i) {
    const std::vector<bool>& flags_i = data.*kFlagMembers[i];
    w.array_single_primitive(kFirstArrayId + static_cast<int32_t>(i), PrimitiveType::Boolean,
                             static_cast<int32_t>(flags_i.size()));
    w.booleans(flags_i);
  }
  const auto size = static_cast<int32_t>(data.inv_arr.size());
  w.system_class_with_members_and_types(kListId, kListClass, kListMembers, kListTypes);
  w.member_reference(kItemsId);
  w.value(size);
  // The change counter has no meaning to the game; counting one change per item matches what
  // the runtime writes for a list filled by appending.
  w.value(size);
  w.array_single_object(kItemsId, capacity);
  for (int item : data.inv_arr) w.member_primitive_typed(nrbf::Primitive::int32(item));
  w.nulls(capacity - size);
  w.message_end();
  return w.take();
}

nlohmann::ordered_json save_to_json(const SaveData& data) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  nlohmann::ordered_json lens = nlohmann::ordered_json::object();
  for (std::size_t k = 0; k < kFlagArrays; ++k) {
    const std::vector<bool>& flags = data.*kFlagMembers[k];
    nlohmann::ordered_json set = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < flags.size(); ++i) {
      if (flags[i]) set.push_back(i);
    }
    const std::string name(kMemberNames[k]);
    j[name] = std::move(set);
    lens[name] = flags.size();
  }
  j["lens"] = std::move(lens);
  j["inv_arr"] = data.inv_arr;
  return j;
}

nrbf::Result<SaveData> save_from_json(const nlohmann::json& json) {
  // A length far beyond any scene keeps a typing slip from allocating gigabytes.
  constexpr int64_t kMaxLength = 1 << 16;
  if (!json.is_object()) return Error{"save JSON is not an object"};
  for (const auto& [key, value] : json.items()) {
    bool known = key == "lens";
    for (std::string_view name : kMemberNames) known = known || key == name;
    if (!known) return Error{"save JSON has an unknown key " + in_quotes(key)};
  }
  const auto lens = json.find("lens");
  if (lens != json.end() && !lens->is_object()) return Error{"\"lens\" is not an object"};

  // Empty to start with: every member is replaced, so the class defaults would be wasted.
  SaveData data{{}, {}, {}, {}, {}, {}, {}};
  for (std::size_t k = 0; k < kFlagArrays; ++k) {
    const std::string name(kMemberNames[k]);
    int64_t length = kFlagCount;
    if (lens != json.end() && lens->contains(name)) {
      const std::optional<int64_t> len = json_int((*lens)[name]);
      if (!len || *len < 0 || *len > kMaxLength) {
        return Error{"lens of " + in_quotes(name) + " is not a length up to 65536"};
      }
      length = *len;
    }
    const auto set = json.find(name);
    if (set == json.end() || !set->is_array()) return Error{in_quotes(name) + " is not an array"};
    std::vector<bool>& flags = data.*kFlagMembers[k];
    flags.assign(static_cast<std::size_t>(length), false);
    for (const auto& index : *set) {
      const std::optional<int64_t> i = json_int(index);
      if (!i || *i < 0 || *i >= length) {
        return Error{in_quotes(name) + " holds " + index.dump() + ", not an index below " +
                     std::to_string(length)};
      }
      flags[static_cast<std::size_t>(*i)] = true;
    }
  }
  const auto inv = json.find("inv_arr");
  if (inv == json.end() || !inv->is_array()) return Error{"\"inv_arr\" is not an array"};
  data.inv_arr.clear();
  for (const auto& item : *inv) {
    const std::optional<int64_t> v = json_int(item);
    if (!v || *v < std::numeric_limits<int32_t>::min() ||
        *v > std::numeric_limits<int32_t>::max()) {
      return Error{"\"inv_arr\" holds " + item.dump() + ", not a 32-bit integer"};
    }
    data.inv_arr.push_back(static_cast<int>(*v));
  }
  return data;
}

}  // namespace lodge
