#include "platform/nrbf/nrbf.hpp"

#include <algorithm>
#include <cstdint>

namespace lodge::nrbf {

bool is_value_primitive(PrimitiveType type) {
  const auto v = static_cast<uint8_t>(type);
  return v >= 1 && v <= 16 && v != 4;
}

std::size_t fixed_width(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
      return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
      return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single:
      return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
      return 8;
    default:
      return 0;
  }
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
