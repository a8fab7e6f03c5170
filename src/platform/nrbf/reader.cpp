#include "platform/nrbf/reader.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace lodge::nrbf {
namespace {

constexpr int32_t kMaxRank = 32;
constexpr int64_t kMaxItems = std::numeric_limits<int32_t>::max();

std::string record_name(uint8_t type) {
  switch (type) {
    case 0:
      return "SerializationHeader";
    case 1:
      return "ClassWithId";
    case 2:
      return "SystemClassWithMembers";
    case 3:
      return "ClassWithMembers";
    case 4:
      return "SystemClassWithMembersAndTypes";
    case 5:
      return "ClassWithMembersAndTypes";
    case 6:
      return "BinaryObjectString";
    case 7:
      return "BinaryArray";
    case 8:
      return "MemberPrimitiveTyped";
    case 9:
      return "MemberReference";
    case 10:
      return "ObjectNull";
    case 11:
      return "MessageEnd";
    case 12:
      return "BinaryLibrary";
    case 13:
      return "ObjectNullMultiple256";
    case 14:
      return "ObjectNullMultiple";
    case 15:
      return "ArraySinglePrimitive";
    case 16:
      return "ArraySingleObject";
    case 17:
      return "ArraySingleString";
    case 21:
      return "MethodCall";
    case 22:
      return "MethodReturn";
    default:
      return "unknown record type " + std::to_string(type);
  }
}

std::string not_here(uint8_t type, const char* where) {
  if (type == 21 || type == 22) return record_name(type) + ": remoting calls are not supported";
  if (record_name(type).rfind("unknown", 0) == 0) return record_name(type);
  return record_name(type) + " cannot stand " + where;
}

bool defines_object(uint8_t type) {
  switch (static_cast<RecordType>(type)) {
    case RecordType::ClassWithId:
    case RecordType::SystemClassWithMembers:
    case RecordType::ClassWithMembers:
    case RecordType::SystemClassWithMembersAndTypes:
    case RecordType::ClassWithMembersAndTypes:
    case RecordType::BinaryObjectString:
    case RecordType::BinaryArray:
    case RecordType::ArraySinglePrimitive:
    case RecordType::ArraySingleObject:
    case RecordType::ArraySingleString:
      return true;
    default:
      return false;
  }
}

// id -> position. Streams hold a handful of libraries and class records, so a few inline
// slots serve them without allocating; past those a hash map takes over, so that a stream of
// many cannot make lookups quadratic.
class IdMap {
 public:
  bool insert(int32_t id, std::size_t value) {
    if (find(id)) return false;
    if (large_.empty() && count_ < small_.size()) {
      small_[count_++] = {id, value};
      return true;
    }
    if (large_.empty()) large_.insert(small_.begin(), small_.end());
    large_.emplace(id, value);
    return true;
  }

  const std::size_t* find(int32_t id) const {
    if (!large_.empty()) {
      auto it = large_.find(id);
      return it == large_.end() ? nullptr : &it->second;
    }
    for (std::size_t i = 0; i < count_; ++i) {
      if (small_[i].first == id) return &small_[i].second;
    }
    return nullptr;
  }

 private:
  std::array<std::pair<int32_t, std::size_t>, 8> small_{};
  std::size_t count_ = 0;
  std::map<int32_t, std::size_t> large_;
};

// An object whose members or items are still to come. Nesting lives on an explicit stack of
// these, so a deeply nested stream costs heap, bounded by its length, and never native stack.
struct Frame {
  std::size_t object = 0;           // position in Graph::objects
  const ClassInfo* info = nullptr;  // class frames; array frames have none
  int64_t next = 0;
  int64_t total = 0;
};

class Parser {
 public:
  Parser(std::span<const uint8_t> in, const ReadOptions& options) : in_(in), options_(options) {}

  Result<Graph> run() {
    // Small streams, the common case, then grow none of these; an object record takes at least
    // 6 bytes, which bounds the guess for short hostile input.
    const std::size_t guess = std::min<std::size_t>(16, in_.size() / 6);
    graph_.objects.reserve(guess);
    graph_.index.reserve(guess);
    frames_.reserve(8);
    if (!read_header()) return take_error();
    for (;;) {
      if (frames_.empty()) {
        const std::size_t at = pos_;
        uint8_t type = 0;
        if (!u8(type, "record type")) return take_error();
        if (type == static_cast<uint8_t>(RecordType::MessageEnd)) break;
        if (type == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
          if (!read_library()) return take_error();
          continue;
        }
        if (!defines_object(type)) {
          fail(at, not_here(type, "outside an object"));
          return take_error();
        }
        std::optional<Frame> child;
        if (!read_object(type, at, child)) return take_error();
        if (child) frames_.push_back(*child);
        continue;
      }
      Frame& top = frames_.back();
      if (top.next == top.total) {
        frames_.pop_back();
        continue;
      }
      if (!read_slot()) return take_error();
    }
    if (pos_ != in_.size()) {
      fail(pos_, std::to_string(in_.size() - pos_) + " bytes follow MessageEnd");
      return take_error();
    }
    if (!check_references()) return take_error();
    return std::move(graph_);
  }

 private:
  // ---- errors and raw input ----

  bool fail(std::size_t at, std::string what) {
    if (!error_) error_ = Error{"byte " + std::to_string(at) + ": " + std::move(what)};
    return false;
  }
  Result<Graph> take_error() { return std::move(*error_); }

  std::size_t remaining() const { return in_.size() - pos_; }

  bool need(std::size_t n, const char* what) { return n <= remaining() || ended(n, what); }

  // Kept out of line so that the checks on every field stay small enough to inline.
  [[gnu::noinline, gnu::cold]] bool ended(std::size_t n, const char* what) {
    return fail(pos_, std::string("stream ends inside ") + what + " (" + std::to_string(n) +
                          " bytes needed, " + std::to_string(remaining()) + " left)");
  }

  bool u8(uint8_t& v, const char* what) {
    if (!need(1, what)) return false;
    v = in_[pos_++];
    return true;
  }

  uint64_t le(std::size_t width) {
    uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v |= uint64_t{in_[pos_ + i]} << (8 * i);
    pos_ += width;
    return v;
  }

  bool i32(int32_t& v, const char* what) {
    if (!need(4, what)) return false;
    v = static_cast<int32_t>(static_cast<uint32_t>(le(4)));
    return true;
  }

  bool count(int32_t& v, const char* what) {
    const std::size_t at = pos_;
    if (!i32(v, what)) return false;
    if (v < 0) return fail(at, std::string(what) + " is negative (" + std::to_string(v) + ")");
    return true;
  }

  bool string(std::string& out, const char* what) {
    const std::size_t at = pos_;
    uint32_t len = 0;
    for (int i = 0;; ++i) {
      uint8_t b = 0;
      if (!u8(b, what)) return false;
      if (i == 4) {
        if (b > 0x07) return fail(at, std::string("length of ") + what + " exceeds 2^31-1");
        len |= uint32_t{b} << 28;
        break;
      }
      len |= uint32_t{b & 0x7fu} << (7 * i);
      if ((b & 0x80) == 0) break;
    }
    if (!need(len, what)) return false;
    out.assign(reinterpret_cast<const char*>(in_.data() + pos_), len);
    pos_ += len;
    return true;
  }

  // ---- primitives ----

  bool primitive_type(PrimitiveType& out, const char* what) {
    const std::size_t at = pos_;
    uint8_t b = 0;
    if (!u8(b, what)) return false;
    out = static_cast<PrimitiveType>(b);
    if (!is_value_primitive(out)) {
      return fail(at, std::string(what) + " " + std::to_string(b) + " is no value type");
    }
    return true;
  }

  bool char_value(uint64_t& code) {
    const std::size_t at = pos_;
    uint8_t lead = 0;
    if (!u8(lead, "Char")) return false;
    std::size_t extra = 0;
    uint32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xe0) == 0xc0) {
      extra = 1, cp = lead & 0x1fu;
    } else if ((lead & 0xf0) == 0xe0) {
      extra = 2, cp = lead & 0x0fu;
    } else {
      return fail(at, "Char is not a UTF-8 encoded 16-bit character");
    }
    if (!need(extra, "Char")) return false;
    for (std::size_t i = 0; i < extra; ++i) {
      const uint8_t b = in_[pos_++];
      if ((b & 0xc0) != 0x80) return fail(at, "Char is not valid UTF-8");
      cp = (cp << 6) | (b & 0x3fu);
    }
    const bool overlong = (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800);
    if (overlong || (cp >= 0xd800 && cp <= 0xdfff)) {
      return fail(at, "Char is not valid UTF-8");
    }
    code = cp;
    return true;
  }

  // A fixed-width or Char value, without a record type in front.
  bool fixed(PrimitiveType type, Primitive& out) {
    out.type = type;
    if (type == PrimitiveType::Char) return char_value(out.bits);
    const std::size_t width = fixed_width(type);
    if (!need(width, "primitive value")) return false;
    const std::size_t at = pos_;
    out.bits = le(width);
    if (type == PrimitiveType::Boolean && out.bits > 1) {
      return fail(at, "Boolean byte " + std::to_string(out.bits) + " is neither 0 nor 1");
    }
    if (is_signed(type) && width < 8) {
      const uint64_t sign = uint64_t{1} << (8 * width - 1);
      out.bits = (out.bits ^ sign) - sign;
    }
    return true;
  }

  bool bare_value(PrimitiveType type, Value& out) {
    if (type == PrimitiveType::Decimal) {
      Decimal d;
      if (!string(d.text, "Decimal")) return false;
      out = std::move(d);
      return true;
    }
    if (!is_value_primitive(type)) return fail(pos_, "member of primitive type Null or String");
    Primitive p;
    if (!fixed(type, p)) return false;
    out = p;
    return true;
  }

  // Primitive items follow their array record bare, so their count is checked against the
  // input before anything is reserved.
  bool primitive_items(ArrayObject& array, int64_t n) {
    const PrimitiveType type = array.item_type.primitive;
    const std::size_t width = fixed_width(type);
    const auto min_bytes = static_cast<uint64_t>(n) * (width == 0 ? 1 : width);
    if (min_bytes > remaining()) {
      return fail(pos_, "array declares " + std::to_string(n) + " items but only " +
                            std::to_string(remaining()) + " bytes remain");
    }
    if (type == PrimitiveType::Decimal) {
      array.decimals.resize(static_cast<std::size_t>(n));
      for (auto& d : array.decimals) {
        if (!string(d, "Decimal")) return false;
      }
      return true;
    }
    if (type == PrimitiveType::Char) {
      array.raw.reserve(2 * static_cast<std::size_t>(n));
      for (int64_t i = 0; i < n; ++i) {
        uint64_t unit = 0;
        if (!char_value(unit)) return false;
        array.raw.push_back(static_cast<uint8_t>(unit));
        array.raw.push_back(static_cast<uint8_t>(unit >> 8));
      }
      return true;
    }
    const uint8_t* first = in_.data() + pos_;
    const uint8_t* last = first + min_bytes;
    // Or-ing the bytes first lets the common, valid case run as a vector loop.
    uint8_t high = 0;
    if (type == PrimitiveType::Boolean) {
      for (const uint8_t* b = first; b != last; ++b) high |= *b;
    }
    if (high > 1) {
      const uint8_t* bad = std::find_if(first, last, [](uint8_t b) { return b > 1; });
      return fail(pos_ + static_cast<std::size_t>(bad - first),
                  "Boolean byte " + std::to_string(*bad) + " is neither 0 nor 1");
    }
    array.raw.assign(first, last);
    pos_ += min_bytes;
    return true;
  }

  // ---- records ----

  bool read_header() {
    uint8_t type = 0;
    if (!u8(type, "SerializationHeader")) return false;
    if (type != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) {
      return fail(0, "stream starts with " + record_name(type) + ", not SerializationHeader");
    }
    int32_t major = 0, minor = 0;
    if (!i32(graph_.root_id, "SerializationHeader") ||
        !i32(graph_.header_id, "SerializationHeader") || !i32(major, "SerializationHeader") ||
        !i32(minor, "SerializationHeader")) {
      return false;
    }
    if (major != 1 || minor != 0) {
      return fail(9, "format version " + std::to_string(major) + "." + std::to_string(minor) +
                         " is not 1.0");
    }
    return true;
  }

  bool read_library() {
    const std::size_t at = pos_;
    Library lib;
    if (!i32(lib.id, "BinaryLibrary") || !string(lib.name, "BinaryLibrary name")) return false;
    if (lib.id <= 0) return fail(at, "library id " + std::to_string(lib.id) + " is not positive");
    if (!library_ids_.insert(lib.id, graph_.libraries.size())) {
      return fail(at, "library id " + std::to_string(lib.id) + " defined twice");
    }
    graph_.libraries.push_back(std::move(lib));
    return true;
  }

  bool known_library(std::size_t at, int32_t id) {
    if (library_ids_.find(id)) return true;
    return fail(at, "library id " + std::to_string(id) + " is not defined before its use");
  }

  template <class Body>
  bool new_object(std::size_t at, int32_t id, RecordType record, Body&& body, std::size_t& index) {
    if (id == 0) return fail(at, "object id 0");
    index = graph_.objects.size();
    // Duplicates are found once the index is sorted, at the end.
    graph_.index.emplace_back(id, index);
    // Braced: clang 14 does not build an aggregate from parentheses.
    graph_.objects.push_back(Object{id, record, std::forward<Body>(body)});
    return true;
  }

  bool type_info(BinaryType type, TypeInfo& out) {
    out.type = type;
    switch (type) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        return primitive_type(out.primitive, "member primitive type");
      case BinaryType::SystemClass:
        return string(out.class_name, "class type name");
      case BinaryType::Class: {
        if (!string(out.class_name, "class type name")) return false;
        const std::size_t at = pos_;
        return i32(out.library_id, "class type library id") && known_library(at, out.library_id);
      }
      default:
        return true;
    }
  }

  bool binary_type(BinaryType& out, const char* what) {
    const std::size_t at = pos_;
    uint8_t b = 0;
    if (!u8(b, what)) return false;
    if (b > 7) return fail(at, std::string(what) + " " + std::to_string(b) + " is unknown");
    out = static_cast<BinaryType>(b);
    return true;
  }

  bool class_record(uint8_t type, int32_t& id, std::shared_ptr<const ClassInfo>& shared) {
    const auto record = static_cast<RecordType>(type);
    const bool typed = record == RecordType::SystemClassWithMembersAndTypes ||
                       record == RecordType::ClassWithMembersAndTypes;
    const bool system = record == RecordType::SystemClassWithMembersAndTypes ||
                        record == RecordType::SystemClassWithMembers;
    auto info = std::make_shared<ClassInfo>();
    int32_t members = 0;
    if (!i32(id, "ClassInfo") || !string(info->name, "class name") ||
        !count(members, "member count")) {
      return false;
    }
    // Each member takes at least its one-byte name prefix.
    if (static_cast<std::size_t>(members) > remaining()) {
      return fail(pos_, "class declares " + std::to_string(members) + " members but only " +
                            std::to_string(remaining()) + " bytes remain");
    }
    info->member_names.resize(static_cast<std::size_t>(members));
    for (auto& name : info->member_names) {
      if (!string(name, "member name")) return false;
    }
    info->has_member_types = typed;
    info->member_types.resize(info->member_names.size());
    if (typed) {
      if (!need(info->member_names.size(), "member types")) return false;
      for (auto& t : info->member_types) {
        if (!binary_type(t.type, "member type")) return false;
      }
      for (auto& t : info->member_types) {
        if (!type_info(t.type, t)) return false;
      }
    } else if (options_.untyped_member_primitive) {
      for (std::size_t i = 0; i < info->member_names.size(); ++i) {
        auto p = options_.untyped_member_primitive(info->name, info->member_names[i]);
        if (p) info->member_types[i] = TypeInfo::of_primitive(*p);
      }
    }
    if (!system) {
      const std::size_t lib_at = pos_;
      int32_t lib = 0;
      if (!i32(lib, "class library id") || !known_library(lib_at, lib)) return false;
      info->library_id = lib;
    }
    shared = std::move(info);
    return true;
  }

  bool array_record(uint8_t type, std::size_t at, std::size_t& index, int64_t& items) {
    const auto record = static_cast<RecordType>(type);
    ArrayObject array;
    int32_t id = 0;
    if (!i32(id, "array id")) return false;
    if (record == RecordType::BinaryArray) {
      const std::size_t kind_at = pos_;
      uint8_t kind = 0;
      int32_t rank = 0;
      if (!u8(kind, "BinaryArray type")) return false;
      if (kind > 5) return fail(kind_at, "BinaryArray type " + std::to_string(kind) + " unknown");
      array.kind = static_cast<ArrayKind>(kind);
      const std::size_t rank_at = pos_;
      if (!i32(rank, "BinaryArray rank")) return false;
      const bool single = array.kind == ArrayKind::Single || array.kind == ArrayKind::SingleOffset;
      if (rank < 1 || rank > kMaxRank || (single && rank != 1)) {
        return fail(rank_at, "BinaryArray rank " + std::to_string(rank) + " is not allowed");
      }
      const bool offset = kind >= static_cast<uint8_t>(ArrayKind::SingleOffset);
      if (!need(std::size_t{4} * rank * (offset ? 2 : 1), "BinaryArray dimensions")) return false;
      array.lengths.resize(static_cast<std::size_t>(rank));
      for (auto& len : array.lengths) {
        if (!count(len, "array length")) return false;
      }
      if (offset) {
        array.lower_bounds.resize(static_cast<std::size_t>(rank));
        for (std::size_t d = 0; d < array.lower_bounds.size(); ++d) {
          const std::size_t lb_at = pos_;
          if (!i32(array.lower_bounds[d], "array lower bound")) return false;
          if (int64_t{array.lower_bounds[d]} + array.lengths[d] - 1 >
              std::numeric_limits<int32_t>::max()) {
            return fail(lb_at, "array index range exceeds 32 bits");
          }
        }
      }
      if (!binary_type(array.item_type.type, "array item type") ||
          !type_info(array.item_type.type, array.item_type)) {
        return false;
      }
      items = 1;
      for (int32_t len : array.lengths) {
        items *= len;
        if (items > kMaxItems) return fail(at, "array has more than 2^31-1 items");
      }
    } else {
      int32_t len = 0;
      if (!count(len, "array length")) return false;
      array.lengths = {len};
      items = len;
      if (record == RecordType::ArraySinglePrimitive) {
        array.item_type.type = BinaryType::Primitive;
        if (!primitive_type(array.item_type.primitive, "array item type")) return false;
      } else {
        array.item_type.type =
            record == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
      }
    }
    if (array.item_type.type == BinaryType::Primitive) {
      if (!primitive_items(array, items)) return false;
      items = 0;  // nothing left to read
    }
    return new_object(at, id, record, std::move(array), index);
  }

  // Reads an object-defining record whose type byte is already consumed. `child` receives the
  // frame for its members or items, if any follow.
  bool read_object(uint8_t type, std::size_t at, std::optional<Frame>& child) {
    std::size_t index = 0;
    switch (static_cast<RecordType>(type)) {
      case RecordType::BinaryObjectString: {
        int32_t id = 0;
        StringObject s;
        return i32(id, "BinaryObjectString") && string(s.value, "BinaryObjectString value") &&
               new_object(at, id, RecordType::BinaryObjectString, std::move(s), index);
      }
      case RecordType::ClassWithId: {
        int32_t id = 0, metadata = 0;
        if (!i32(id, "ClassWithId") || !i32(metadata, "ClassWithId metadata id")) return false;
        const std::size_t* source = metadata_.find(metadata);
        if (!source) {
          return fail(at, "ClassWithId refers to " + std::to_string(metadata) +
                              ", which is no class defined before it");
        }
        auto info = std::get<ClassObject>(graph_.objects[*source].body).info;
        return start_class(at, id, RecordType::ClassWithId, std::move(info), child);
      }
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes: {
        std::shared_ptr<const ClassInfo> info;
        int32_t id = 0;
        if (!class_record(type, id, info)) return false;
        metadata_.insert(id, graph_.objects.size());
        return start_class(at, id, static_cast<RecordType>(type), std::move(info), child);
      }
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: {
        int64_t items = 0;
        if (!array_record(type, at, index, items)) return false;
        if (items > 0) {
          std::get<ArrayObject>(graph_.objects[index].body).items.reserve(first_reserve(items));
          child = Frame{index, nullptr, 0, items};
        }
        return true;
      }
      default:
        return fail(at, record_name(type) + " defines no object");
    }
  }

  // Room for the first values of an object. Declared counts are not trusted beyond a few
  // entries: records nest, so even a count clamped to the bytes left would, summed over the
  // open levels, grow quadratically with the input. Past this, vectors grow as values arrive.
  static std::size_t first_reserve(int64_t declared) {
    return static_cast<std::size_t>(std::min<int64_t>(declared, 16));
  }

  bool start_class(std::size_t at, int32_t id, RecordType record,
                   std::shared_ptr<const ClassInfo> info, std::optional<Frame>& child) {
    const auto members = static_cast<int64_t>(info->member_names.size());
    ClassObject cls;
    cls.values.reserve(first_reserve(members));
    const ClassInfo* raw = info.get();
    cls.info = std::move(info);
    std::size_t index = 0;
    if (!new_object(at, id, record, std::move(cls), index)) return false;
    if (members > 0) child = Frame{index, raw, 0, members};
    return true;
  }

  void append(Frame& frame, Value value, int32_t n) {
    Object& owner = graph_.objects[frame.object];
    frame.next += n;
    if (frame.info) {
      std::get<ClassObject>(owner.body).values.push_back(std::move(value));
      return;
    }
    auto& items = std::get<ArrayObject>(owner.body).items;
    const bool null = std::holds_alternative<Null>(value);
    if (null && !items.empty() && std::holds_alternative<Null>(items.back().value)) {
      items.back().count += n;  // stays within the array's 2^31-1 items
      return;
    }
    items.push_back(ItemRun{std::move(value), n});
  }

  // Reads the next member or item of the innermost open object.
  bool read_slot() {
    Frame& frame = frames_.back();
    const TypeInfo& slot = frame.info
                               ? frame.info->member_types[static_cast<std::size_t>(frame.next)]
                               : std::get<ArrayObject>(graph_.objects[frame.object].body).item_type;
    if (slot.type == BinaryType::Primitive) {
      Value v;
      if (!bare_value(slot.primitive, v)) return false;
      append(frame, std::move(v), 1);
      return true;
    }
    std::size_t at = pos_;
    uint8_t type = 0;
    if (!u8(type, "member record type")) return false;
    while (type == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
      if (!read_library()) return false;
      at = pos_;
      if (!u8(type, "member record type")) return false;
    }
    const int64_t left = frame.total - frame.next;
    switch (static_cast<RecordType>(type)) {
      case RecordType::ObjectNull:
        append(frame, Null{}, 1);
        return true;
      case RecordType::ObjectNullMultiple256:
      case RecordType::ObjectNullMultiple: {
        if (frame.info) return fail(at, record_name(type) + " outside an array");
        int32_t n = 0;
        if (type == static_cast<uint8_t>(RecordType::ObjectNullMultiple256)) {
          uint8_t small = 0;
          if (!u8(small, "null count")) return false;
          n = small;
        } else {
          if (!i32(n, "null count")) return false;
          if (n <= 0) return fail(at, "ObjectNullMultiple count " + std::to_string(n));
        }
        if (n > left) {
          return fail(at,
                      std::to_string(n) + " nulls where " + std::to_string(left) + " items remain");
        }
        if (n > 0) append(frame, Null{}, n);
        return true;
      }
      case RecordType::MemberReference: {
        int32_t id = 0;
        if (!i32(id, "MemberReference")) return false;
        if (id <= 0) return fail(at, "reference to id " + std::to_string(id));
        append(frame, Ref{id}, 1);
        return true;
      }
      case RecordType::MemberPrimitiveTyped: {
        PrimitiveType p{};
        Value v;
        if (!primitive_type(p, "MemberPrimitiveTyped type") || !bare_value(p, v)) return false;
        append(frame, std::move(v), 1);
        return true;
      }
      default:
        break;
    }
    if (!defines_object(type)) return fail(at, not_here(type, "as a member or item"));
    std::optional<Frame> child;
    if (!read_object(type, at, child)) return false;
    // `frame` may dangle once the child frame is pushed, so the parent is served first.
    append(frames_.back(), Ref{graph_.objects.back().id}, 1);
    if (child) frames_.push_back(*child);
    return true;
  }

  bool check_ref(const Value& v) {
    const Ref* r = std::get_if<Ref>(&v);
    if (!r || graph_.find(r->id)) return true;
    error_ = Error{"reference to id " + std::to_string(r->id) + ", which no record defines"};
    return false;
  }

  bool check_references() {
    auto& index = graph_.index;
    std::sort(index.begin(), index.end());
    auto twice = std::adjacent_find(index.begin(), index.end(), [](const auto& a, const auto& b) {
      return a.first == b.first;
    });
    if (twice != index.end()) {
      error_ = Error{"object id " + std::to_string(twice->first) + " defined twice"};
      return false;
    }
    for (const Object& o : graph_.objects) {
      if (const ClassObject* c = o.as_class()) {
        for (const Value& v : c->values) {
          if (!check_ref(v)) return false;
        }
      } else if (const ArrayObject* a = o.as_array()) {
        for (const ItemRun& run : a->items) {
          if (!check_ref(run.value)) return false;
        }
      }
    }
    if (!graph_.find(graph_.root_id)) {
      error_ = Error{"root id " + std::to_string(graph_.root_id) + " names no object"};
      return false;
    }
    return true;
  }

  std::span<const uint8_t> in_;
  const ReadOptions& options_;
  std::size_t pos_ = 0;
  std::optional<Error> error_;
  Graph graph_;
  std::vector<Frame> frames_;
  IdMap library_ids_;  // library id -> position in Graph::libraries
  IdMap metadata_;     // class records a ClassWithId may reuse: object id -> position
};

}  // namespace

Result<Graph> read(std::span<const uint8_t> bytes, const ReadOptions& options) {
  return Parser(bytes, options).run();
}

}  // namespace lodge::nrbf
