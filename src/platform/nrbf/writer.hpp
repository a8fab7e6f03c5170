#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/nrbf/nrbf.hpp"

namespace lodge::nrbf {

// Emits records one after another, exactly as called. The caller decides ids, order and
// nesting and must follow every record that announces members or items with exactly that many
// values; the writer checks nothing beyond what it can see in one call.
class Writer {
 public:
  explicit Writer(std::size_t reserve = 0) { out_.reserve(reserve); }

  void header(int32_t root_id, int32_t header_id = -1);
  void library(int32_t library_id, std::string_view name);

  // Class records. `member_types` has one entry per name. A Class member type must name a
  // library written before.
  void class_with_members_and_types(int32_t id, std::string_view name,
                                    std::span<const std::string_view> member_names,
                                    std::span<const TypeInfo> member_types, int32_t library_id);
  void system_class_with_members_and_types(int32_t id, std::string_view name,
                                           std::span<const std::string_view> member_names,
                                           std::span<const TypeInfo> member_types);
  void class_with_members(int32_t id, std::string_view name,
                          std::span<const std::string_view> member_names, int32_t library_id);
  void system_class_with_members(int32_t id, std::string_view name,
                                 std::span<const std::string_view> member_names);
  void class_with_id(int32_t id, int32_t metadata_id);

  void object_string(int32_t id, std::string_view value);

  // Array records; their items follow as values (primitive arrays) or records (the others).
  void array_single_primitive(int32_t id, PrimitiveType type, int32_t length);
  void array_single_object(int32_t id, int32_t length);
  void array_single_string(int32_t id, int32_t length);
  void binary_array(int32_t id, ArrayKind kind, std::span<const int32_t> lengths,
                    std::span<const int32_t> lower_bounds, const TypeInfo& item_type);

  // Member values.
  void member_reference(int32_t id);
  void member_primitive_typed(const Primitive& value);
  void value(const Primitive& value);  // bare, for members and items of a primitive type
  void value(bool v) { out_.push_back(v ? 1 : 0); }
  void value(int32_t v) { put_i32(v); }
  void decimal(std::string_view text) { put_string(text); }  // bare Decimal
  void booleans(const std::vector<bool>& items);             // bare, one byte each
  void null();
  // `count` consecutive null items in the shortest encoding the format has for them.
  void nulls(int32_t count);

  void message_end();

  const std::vector<uint8_t>& bytes() const { return out_; }
  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  void put_record(RecordType type) { out_.push_back(static_cast<uint8_t>(type)); }
  void put_i32(int32_t v);
  void put_string(std::string_view s);
  void put_class_info(int32_t id, std::string_view name,
                      std::span<const std::string_view> member_names);
  void put_member_types(std::span<const TypeInfo> types);
  void put_type_extra(const TypeInfo& type);

  std::vector<uint8_t> out_;
};

}  // namespace lodge::nrbf
