#include "platform/nrbf/writer.hpp"

#include <cassert>

namespace lodge::nrbf {

void Writer::put_i32(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                        static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
  out_.insert(out_.end(), b, b + 4);
}

void Writer::put_string(std::string_view s) {
  assert(s.size() <= 0x7fffffffu);
  auto len = static_cast<uint32_t>(s.size());
  do {
    uint8_t b = len & 0x7fu;
    len >>= 7;
    if (len) b |= 0x80;
    out_.push_back(b);
  } while (len);
  out_.insert(out_.end(), s.begin(), s.end());
}

void Writer::header(int32_t root_id, int32_t header_id) {
  put_record(RecordType::SerializedStreamHeader);
  put_i32(root_id);
  put_i32(header_id);
  put_i32(1);
  put_i32(0);
}

void Writer::library(int32_t library_id, std::string_view name) {
  put_record(RecordType::BinaryLibrary);
  put_i32(library_id);
  put_string(name);
}

void Writer::put_class_info(int32_t id, std::string_view name,
                            std::span<const std::string_view> member_names) {
  put_i32(id);
  put_string(name);
  put_i32(static_cast<int32_t>(member_names.size()));
  for (std::string_view m : member_names) put_string(m);
}

void Writer::put_type_extra(const TypeInfo& type) {
  switch (type.type) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray:
      out_.push_back(static_cast<uint8_t>(type.primitive));
      break;
    case BinaryType::SystemClass:
      put_string(type.class_name);
      break;
    case BinaryType::Class:
      put_string(type.class_name);
      put_i32(type.library_id);
      break;
    default:
      break;
  }
}

void Writer::put_member_types(std::span<const TypeInfo> types) {
  for (const TypeInfo& t : types) out_.push_back(static_cast<uint8_t>(t.type));
  for (const TypeInfo& t : types) put_type_extra(t);
}

void Writer::class_with_members_and_types(int32_t id, std::string_view name,
                                          std::span<const std::string_view> member_names,
                                          std::span<const TypeInfo> member_types,
                                          int32_t library_id) {
  assert(member_names.size() == member_types.size());
  put_record(RecordType::ClassWithMembersAndTypes);
  put_class_info(id, name, member_names);
  put_member_types(member_types);
  put_i32(library_id);
}

void Writer::system_class_with_members_and_types(int32_t id, std::string_view name,
                                                 std::span<const std::string_view> member_names,
                                                 std::span<const TypeInfo> member_types) {
  assert(member_names.size() == member_types.size());
  put_record(RecordType::SystemClassWithMembersAndTypes);
  put_class_info(id, name, member_names);
  put_member_types(member_types);
}

void Writer::class_with_members(int32_t id, std::string_view name,
                                std::span<const std::string_view> member_names,
                                int32_t library_id) {
  put_record(RecordType::ClassWithMembers);
  put_class_info(id, name, member_names);
  put_i32(library_id);
}

void Writer::system_class_with_members(int32_t id, std::string_view name,
                                       std::span<const std::string_view> member_names) {
  put_record(RecordType::SystemClassWithMembers);
  put_class_info(id, name, member_names);
}

void Writer::class_with_id(int32_t id, int32_t metadata_id) {
  put_record(RecordType::ClassWithId);
  put_i32(id);
  put_i32(metadata_id);
}

void Writer::object_string(int32_t id, std::string_view value) {
  put_record(RecordType::BinaryObjectString);
  put_i32(id);
  put_string(value);
}

void Writer::array_single_primitive(int32_t id, PrimitiveType type, int32_t length) {
  put_record(RecordType::ArraySinglePrimitive);
  put_i32(id);
  put_i32(length);
  out_.push_back(static_cast<uint8_t>(type));
}

void Writer::array_single_object(int32_t id, int32_t length) {
  put_record(RecordType::ArraySingleObject);
  put_i32(id);
  put_i32(length);
}

void Writer::array_single_string(int32_t id, int32_t length) {
  put_record(RecordType::ArraySingleString);
  put_i32(id);
  put_i32(length);
}

void Writer::binary_array(int32_t id, ArrayKind kind, std::span<const int32_t> lengths,
                          std::span<const int32_t> lower_bounds, const TypeInfo& item_type) {
  put_record(RecordType::BinaryArray);
  put_i32(id);
  out_.push_back(static_cast<uint8_t>(kind));
  put_i32(static_cast<int32_t>(lengths.size()));
  for (int32_t len : lengths) put_i32(len);
  for (int32_t lb : lower_bounds) put_i32(lb);
  out_.push_back(static_cast<uint8_t>(item_type.type));
  put_type_extra(item_type);
}

void Writer::member_reference(int32_t id) {
  put_record(RecordType::MemberReference);
  put_i32(id);
}

void Writer::member_primitive_typed(const Primitive& v) {
  put_record(RecordType::MemberPrimitiveTyped);
  out_.push_back(static_cast<uint8_t>(v.type));
  value(v);
}

void Writer::value(const Primitive& v) {
  if (v.type == PrimitiveType::Char) {
    const auto cp = static_cast<uint32_t>(v.bits);
    if (cp < 0x80) {
      out_.push_back(static_cast<uint8_t>(cp));
    } else if (cp < 0x800) {
      out_.push_back(static_cast<uint8_t>(0xc0 | (cp >> 6)));
      out_.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3f)));
    } else {
      out_.push_back(static_cast<uint8_t>(0xe0 | (cp >> 12)));
      out_.push_back(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3f)));
      out_.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3f)));
    }
    return;
  }
  const std::size_t width = fixed_width(v.type);
  assert(width > 0);
  for (std::size_t i = 0; i < width; ++i) out_.push_back(static_cast<uint8_t>(v.bits >> (8 * i)));
}

void Writer::booleans(const std::vector<bool>& items) {
  const std::size_t at = out_.size();
  out_.resize(at + items.size());
  uint8_t* p = out_.data() + at;
  for (bool b : items) *p++ = b ? 1 : 0;
}

void Writer::null() {
  put_record(RecordType::ObjectNull);
}

void Writer::nulls(int32_t count) {
  if (count <= 0) return;
  if (count == 1) {
    null();
  } else if (count < 256) {
    put_record(RecordType::ObjectNullMultiple256);
    out_.push_back(static_cast<uint8_t>(count));
  } else {
    put_record(RecordType::ObjectNullMultiple);
    put_i32(count);
  }
}

void Writer::message_end() {
  put_record(RecordType::MessageEnd);
}

}  // namespace lodge::nrbf
