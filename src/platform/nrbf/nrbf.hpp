#pragma once

// The object model of an MS-NRBF binary object stream, as the reader produces it and as
// callers inspect it. Nothing here knows what the objects mean.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace lodge::nrbf {

enum class RecordType : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
  MethodCall = 21,
  MethodReturn = 22,
};

enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

enum class ArrayKind : uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

// True for the primitive types a member, an array item or MemberPrimitiveTyped may carry
// (Null and String only occur inside method-call records).
constexpr bool is_value_primitive(PrimitiveType type) {
  const auto v = static_cast<uint8_t>(type);
  return v >= 1 && v <= 16 && v != 4;
}

// Bytes a value of `type` takes in the stream, or 0 when the width varies (Char, Decimal).
constexpr std::size_t fixed_width(PrimitiveType type) {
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

// Bytes one item of `type` takes in ArrayObject::raw: its stream width, and 2 for Char, which
// is kept as its 16-bit code unit.
std::size_t storage_width(PrimitiveType type);

bool is_signed(PrimitiveType type);

// The remoting type of a class member or of an array's items.
struct TypeInfo {
  BinaryType type = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Boolean;  // Primitive and PrimitiveArray only
  std::string class_name;                            // SystemClass and Class only
  int32_t library_id = 0;                            // Class only

  static TypeInfo of(BinaryType type) { return TypeInfo{type, PrimitiveType::Boolean, {}, 0}; }
  static TypeInfo of_primitive(PrimitiveType p) {
    return TypeInfo{BinaryType::Primitive, p, {}, 0};
  }
  static TypeInfo primitive_array(PrimitiveType p) {
    return TypeInfo{BinaryType::PrimitiveArray, p, {}, 0};
  }
  static TypeInfo system_class(std::string name) {
    return TypeInfo{BinaryType::SystemClass, PrimitiveType::Boolean, std::move(name), 0};
  }
  static TypeInfo library_class(std::string name, int32_t library) {
    return TypeInfo{BinaryType::Class, PrimitiveType::Boolean, std::move(name), library};
  }
  friend bool operator==(const TypeInfo&, const TypeInfo&) = default;
};

// A fixed-width primitive value. `bits` holds it zero- or sign-extended to 64 bits; Single and
// Double keep their IEEE bit patterns, Char its 16-bit code unit. Decimal, whose stream form is
// text, is the separate `Decimal` value.
struct Primitive {
  PrimitiveType type = PrimitiveType::Int32;
  uint64_t bits = 0;

  static Primitive boolean(bool v) { return {PrimitiveType::Boolean, v ? 1u : 0u}; }
  static Primitive int32(int32_t v) {
    return {PrimitiveType::Int32, static_cast<uint64_t>(static_cast<int64_t>(v))};
  }
  std::optional<bool> as_bool() const {
    if (type != PrimitiveType::Boolean) return std::nullopt;
    return bits != 0;
  }
  std::optional<int32_t> as_int32() const {
    if (type != PrimitiveType::Int32) return std::nullopt;
    return static_cast<int32_t>(static_cast<int64_t>(bits));
  }
  friend bool operator==(const Primitive&, const Primitive&) = default;
};

struct Decimal {
  std::string text;
  friend bool operator==(const Decimal&, const Decimal&) = default;
};

struct Null {
  friend bool operator==(const Null&, const Null&) = default;
};

// A reference to an object of the graph by its id. Objects written inline also become a
// reference, so every object is reached the same way.
struct Ref {
  int32_t id = 0;
  friend bool operator==(const Ref&, const Ref&) = default;
};

using Value = std::variant<Null, Primitive, Decimal, Ref>;

// Class metadata. Shared, because ClassWithId records reuse it and copying it per instance
// would let a short stream multiply a long member list.
struct ClassInfo {
  std::string name;
  std::vector<std::string> member_names;
  // One per member. Records without member types get the primitive types the caller's hint
  // named and Object for the rest.
  std::vector<TypeInfo> member_types;
  bool has_member_types = true;       // false for ClassWithMembers / SystemClassWithMembers
  std::optional<int32_t> library_id;  // nullopt: the system library
};

struct ClassObject {
  std::shared_ptr<const ClassInfo> info;
  std::vector<Value> values;  // in member order

  // The value of the member called `name`, or nullptr.
  const Value* member(std::string_view name) const;
};

// A run of equal consecutive array items; only null runs are longer than 1. Runs keep a few
// bytes of ObjectNullMultiple from standing for billions of entries in memory.
struct ItemRun {
  Value value;
  int32_t count = 1;
  friend bool operator==(const ItemRun&, const ItemRun&) = default;
};

struct ArrayObject {
  ArrayKind kind = ArrayKind::Single;
  std::vector<int32_t> lengths;       // one per dimension, as the stream gave them
  std::vector<int32_t> lower_bounds;  // empty unless an *Offset kind
  TypeInfo item_type;
  // Item type Primitive other than Decimal: the items little-endian, storage_width() bytes
  // each, as the stream mostly stores them, so a bulk array costs one copy and no per-item
  // objects. Read them with primitive().
  std::vector<uint8_t> raw;
  std::vector<std::string> decimals;  // item type Primitive Decimal
  std::vector<ItemRun> items;         // every other item type

  // Number of items: the product of the lengths.
  int64_t size() const;
  std::size_t primitive_count() const;
  Primitive primitive(std::size_t i) const;
  bool single_zero_based() const {
    return lengths.size() == 1 && (lower_bounds.empty() || lower_bounds[0] == 0) &&
           (kind == ArrayKind::Single || kind == ArrayKind::SingleOffset);
  }
};

struct StringObject {
  std::string value;
};

struct Object {
  int32_t id = 0;
  RecordType record = RecordType::ObjectNull;  // the record that defined it
  std::variant<ClassObject, ArrayObject, StringObject> body;

  const ClassObject* as_class() const { return std::get_if<ClassObject>(&body); }
  const ArrayObject* as_array() const { return std::get_if<ArrayObject>(&body); }
  const StringObject* as_string() const { return std::get_if<StringObject>(&body); }
};

struct Library {
  int32_t id = 0;
  std::string name;
};

// One decoded stream. Every Ref in it names an object of `objects`, and so does `root_id`.
struct Graph {
  int32_t root_id = 0;
  int32_t header_id = 0;
  std::vector<Object> objects;  // in stream order
  std::vector<Library> libraries;
  // (object id, position in `objects`), sorted by id.
  std::vector<std::pair<int32_t, std::size_t>> index;

  const Object* find(int32_t id) const {
    std::size_t lo = 0, hi = index.size();
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (index[mid].first < id) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo < index.size() && index[lo].first == id ? &objects[index[lo].second] : nullptr;
  }
  const Object* root() const { return find(root_id); }
  const Library* library(int32_t id) const;
};

struct Error {
  std::string message;
};

// A value or the reason there is none. Small stand-in for std::expected, which C++20 lacks.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& {
    assert(ok());
    return *std::get_if<0>(&v_);
  }
  T& value() & {
    assert(ok());
    return *std::get_if<0>(&v_);
  }
  T&& value() && {
    assert(ok());
    return std::move(*std::get_if<0>(&v_));
  }
  const Error& error() const {
    assert(!ok());
    return *std::get_if<1>(&v_);
  }

 private:
  std::variant<T, Error> v_;
};

}  // namespace lodge::nrbf
