#include "platform/nrbf/nrbf.hpp"

#include <algorithm>
#include <cstdint>

namespace lodge::nrbf {

std::size_t storage_width(PrimitiveType type) {
  return type == PrimitiveType::Char ? 2 : fixed_width(type);
}

bool is_signed(PrimitiveType t) {
  return t == PrimitiveType::SByte || t == PrimitiveType::Int16 || t == PrimitiveType::Int32 ||
         t == PrimitiveType::Int64 || t == PrimitiveType::TimeSpan;
}

std::size_t ArrayObject::primitive_count() const {
  const std::size_t width = storage_width(item_type.primitive);
  return width == 0 ? 0 : raw.size() / width;
}

Primitive ArrayObject::primitive(std::size_t i) const {
  const PrimitiveType type = item_type.primitive;
  const std::size_t width = storage_width(type);
  assert(width > 0 && (i + 1) * width <= raw.size());
  uint64_t bits = 0;
  for (std::size_t b = 0; b < width; ++b) bits |= uint64_t{raw[i * width + b]} << (8 * b);
  if (is_signed(type) && width < 8) {
    const uint64_t sign = uint64_t{1} << (8 * width - 1);
    bits = (bits ^ sign) - sign;
  }
  return Primitive{type, bits};
}

const Value* ClassObject::member(std::string_view name) const {
  const auto& names = info->member_names;
  for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
    if (names[i] == name) return &values[i];
  }
  return nullptr;
}

int64_t ArrayObject::size() const {
  if (lengths.empty()) return 0;
  int64_t n = 1;
  for (int32_t len : lengths) {
    if (len <= 0) return 0;
    // Saturates instead of overflowing for arrays built by hand; the reader never keeps one
    // with more than 2^31-1 items.
    if (__builtin_mul_overflow(n, int64_t{len}, &n)) return INT64_MAX;
  }
  return n;
}

const Library* Graph::library(int32_t id) const {
  auto it = std::find_if(libraries.begin(), libraries.end(),
                         [id](const Library& l) { return l.id == id; });
  return it == libraries.end() ? nullptr : &*it;
}

}  // namespace lodge::nrbf
