#pragma once

// A scene file's JSON as the loader reads it (and every other JSON text the game reads: the
// asset list, the proofs' record, downloaded lists): nlohmann's parser reads the text, and its
// events are kept as plain values in a few large blocks of one document, instead of a tree of maps
// and strings each allocated on its own. A scene of thousands of nodes then costs its parse and
// little more: no allocation per member, no string per key, nothing to free value by value.
// The values read like nlohmann's (`is_string`, `get<float>`, `find`), and an object's members
// come in the order of their keys, the last of two equal keys kept, as nlohmann's own do.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lodge {

class SceneValue {
 public:
  enum class Kind : std::uint8_t {
    null,
    boolean,
    integer,
    unsigned_integer,
    floating,
    string,
    array,
    object
  };
  struct Member;

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::null; }
  bool is_boolean() const { return kind_ == Kind::boolean; }
  // As nlohmann sorts them: a non-negative whole number is unsigned, a negative one integer.
  bool is_number_integer() const {
    return kind_ == Kind::integer || kind_ == Kind::unsigned_integer;
  }
  bool is_number_unsigned() const { return kind_ == Kind::unsigned_integer; }
  bool is_number_float() const { return kind_ == Kind::floating; }
  bool is_number() const { return is_number_integer() || is_number_float(); }
  bool is_string() const { return kind_ == Kind::string; }
  bool is_array() const { return kind_ == Kind::array; }
  bool is_object() const { return kind_ == Kind::object; }
  bool is_primitive() const { return !is_array() && !is_object(); }

  // Elements of an array, members of an object; 0 for null and 1 for any other value.
  std::size_t size() const { return is_array() || is_object() ? count_ : is_null() ? 0 : 1; }
  bool empty() const { return size() == 0; }

  // An array's elements (none for any other value).
  std::span<const SceneValue> items() const {
    return is_array() ? std::span<const SceneValue>(v_.items, count_)
                      : std::span<const SceneValue>();
  }
  const SceneValue& operator[](std::size_t i) const { return v_.items[i]; }
  // An object's members, by key (none for any other value).
  std::span<const Member> members() const;
  // The member named `key`, or nothing (also when this is no object).
  const SceneValue* find(std::string_view key) const;

  std::string_view text() const {
    return is_string() ? std::string_view(v_.s, count_) : std::string_view();
  }
  bool operator==(std::string_view s) const { return is_string() && text() == s; }

  // The value as T: true or false, a number of any type (converted as a cast converts), or a
  // text. The caller has asked what the value is.
  template <class T>
  T get() const {
    if constexpr (std::is_same_v<T, std::string>) {
      return std::string(text());
    } else if constexpr (std::is_same_v<T, bool>) {
      return kind_ == Kind::boolean && v_.b;
    } else {
      static_assert(std::is_arithmetic_v<T>);
      switch (kind_) {
        case Kind::boolean:
          return static_cast<T>(v_.b);
        case Kind::integer:
          return static_cast<T>(v_.i);
        case Kind::unsigned_integer:
          return static_cast<T>(v_.u);
        case Kind::floating:
          return static_cast<T>(v_.d);
        default:
          return T{};
      }
    }
  }

  static SceneValue boolean(bool b) {
    SceneValue v(Kind::boolean);
    v.v_.b = b;
    return v;
  }
  static SceneValue integer(std::int64_t i) {
    SceneValue v(Kind::integer);
    v.v_.i = i;
    return v;
  }
  static SceneValue unsigned_integer(std::uint64_t u) {
    SceneValue v(Kind::unsigned_integer);
    v.v_.u = u;
    return v;
  }
  static SceneValue floating(double d) {
    SceneValue v(Kind::floating);
    v.v_.d = d;
    return v;
  }

  SceneValue() = default;

 private:
  friend class SceneDocument;
  explicit SceneValue(Kind kind) : kind_(kind) {}

  Kind kind_ = Kind::null;
  std::uint32_t count_ = 0;  // a text's bytes, an array's elements, an object's members
  union {
    bool b;
    std::int64_t i;
    std::uint64_t u;
    double d;
    const char* s;
    const SceneValue* items;
    const Member* members;
  } v_{};
};

struct SceneValue::Member {
  std::string_view key;
  SceneValue value;
};

inline std::span<const SceneValue::Member> SceneValue::members() const {
  return is_object() ? std::span<const Member>(v_.members, count_) : std::span<const Member>();
}

// The values of one scene file, and those the loader makes from them (a repeat's copies); all
// of them live as long as the document.
class SceneDocument {
 public:
  // Why a text is no JSON: a syntax error at byte `byte`, or (not `syntax`) a value beyond
  // any type, such as 1e400; `what` is the parser's own message.
  struct Failure {
    bool syntax = false;
    std::size_t byte = 0;
    std::string what;
  };

  SceneDocument() = default;
  SceneDocument(const SceneDocument&) = delete;
  SceneDocument& operator=(const SceneDocument&) = delete;

  // Reads `text` as one JSON value; false, with `failure` set, when it is none.
  bool parse(std::string_view text, Failure& failure);
  const SceneValue& root() const { return root_; }
  // Of the text read: how many arrays and objects the deepest value lies in, and the largest
  // size of a fractional number (0 when none), so that a reader that bounds both need not look
  // at every value when nothing comes near.
  std::size_t deepest() const { return deepest_; }
  double largest_fraction() const { return largest_fraction_; }

  SceneValue string(std::string_view s);
  SceneValue array(std::span<const SceneValue> items);
  // Sorts the members by key, the last of equal keys kept.
  SceneValue object(std::vector<SceneValue::Member>& members);
  // The same of `count` members in place (reordered).
  SceneValue object(SceneValue::Member* members, std::size_t count);
  // `object` with the member `key` set to `value`, added or replaced.
  SceneValue with_member(const SceneValue& object, std::string_view key, const SceneValue& value);
  // `object` without its member `key`.
  SceneValue without_member(const SceneValue& object, std::string_view key);

  // Values made after a mark are given up together when it is released: a copy read and done
  // with takes no room from the next.
  struct Mark {
    std::size_t blocks;
    std::byte* free;
    std::size_t left;
  };
  Mark mark() const { return {blocks_.size(), free_, left_}; }
  void release(const Mark& m) {
    blocks_.resize(m.blocks);
    free_ = m.free;
    left_ = m.left;
  }

 private:
  friend class SceneBuilder;
  // Room for `bytes` that stays where it is until the document goes.
  void* allocate(std::size_t bytes, std::size_t align);
  template <class T>
  T* allocate_array(std::size_t n) {
    return n ? static_cast<T*>(allocate(n * sizeof(T), alignof(T))) : nullptr;
  }

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* free_ = nullptr;
  std::size_t left_ = 0;
  SceneValue root_;
  std::size_t deepest_ = 0;
  double largest_fraction_ = 0;
};

}  // namespace lodge
