#include "engine/scene_value.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

namespace lodge {

namespace {

// Blocks of this size hold the bundled scene's values in a handful; a larger request has a
// block of its own.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

// Keys in the order of their bytes, as std::string's; most keys of an object differ in their
// first byte, which tells them apart without a call to compare the rest.
bool key_less(const SceneValue::Member& a, const SceneValue::Member& b) {
  if (!a.key.empty() && !b.key.empty() && a.key[0] != b.key[0])
    return static_cast<unsigned char>(a.key[0]) < static_cast<unsigned char>(b.key[0]);
  return a.key < b.key;
}

// Sorts members by key, keeping the last of equal keys, as a JSON object read into a map
// keeps them; returns how many remain at the front.
std::size_t sort_members(SceneValue::Member* m, std::size_t n) {
  if (n < 2) return n;
  bool sorted = true;
  for (std::size_t i = 1; i < n && sorted; ++i) sorted = key_less(m[i - 1], m[i]);
  if (sorted) return n;
  // Runs of 16 by insertion, stable and without a buffer: nearly every object of a scene is
  // one run. A larger one merges its runs bottom-up, stable and O(n log n) however hostile.
  constexpr std::size_t kRun = 16;
  for (std::size_t lo = 0; lo < n; lo += kRun) {
    const std::size_t hi = std::min(lo + kRun, n);
    for (std::size_t i = lo + 1; i < hi; ++i) {
      SceneValue::Member x = m[i];
      std::size_t j = i;
      for (; j > lo && key_less(x, m[j - 1]); --j) m[j] = m[j - 1];
      m[j] = x;
    }
  }
  if (n > kRun) {
    std::vector<SceneValue::Member> buffer(m, m + n);
    SceneValue::Member* from = m;
    SceneValue::Member* to = buffer.data();
    for (std::size_t width = kRun; width < n; width *= 2) {
      for (std::size_t lo = 0; lo < n; lo += 2 * width) {
        const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
        std::size_t i = lo, j = mid, k = lo;
        // Ties go to the left run, the earlier members, so equal keys keep their order.
        while (i < mid && j < hi) to[k++] = key_less(from[j], from[i]) ? from[j++] : from[i++];
        while (i < mid) to[k++] = from[i++];
        while (j < hi) to[k++] = from[j++];
      }
      std::swap(from, to);
    }
    if (from != m) std::copy(from, from + n, m);
  }
  std::size_t out = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 1 < n && m[i + 1].key == m[i].key) continue;  // a later one of the same key
    m[out++] = m[i];
  }
  return out;
}

}  // namespace

const SceneValue* SceneValue::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  const Member* first = v_.members;
  std::size_t n = count_;
  // Nearly every object holds a handful of members: each one's key is looked at, its length
  // first, which tells most of them apart without reading a byte of text.
  if (n <= 8) {
    for (const Member* m = first; m != first + n; ++m)
      if (m->key == key) return &m->value;
    return nullptr;
  }
  // Members are sorted: a larger object is searched by halves.
  while (n > 0) {
    const std::size_t half = n / 2;
    if (first[half].key < key) {
      first += half + 1;
      n -= half + 1;
    } else {
      n = half;
    }
  }
  return first != v_.members + count_ && first->key == key ? &first->value : nullptr;
}

void* SceneDocument::allocate(std::size_t bytes, std::size_t align) {
  // Texts need no alignment and values 8 bytes: each is given what its own type asks, so a
  // scene's thousands of short keys take their length and no more.
  std::size_t skip = (0 - reinterpret_cast<std::uintptr_t>(free_)) & (align - 1);  // a power of 2
  if (bytes + skip > left_) {
    const std::size_t size = std::max(bytes, kBlockBytes);
    // Not cleared: every byte is written before it is read. A new block is aligned for any
    // type.
    blocks_.emplace_back(new std::byte[size]);
    free_ = blocks_.back().get();
    left_ = size;
    skip = 0;
  }
  void* p = free_ + skip;
  free_ += skip + bytes;
  left_ -= skip + bytes;
  return p;
}

SceneValue SceneDocument::string(std::string_view s) {
  SceneValue v(SceneValue::Kind::string);
  char* chars = allocate_array<char>(s.size());
  if (!s.empty()) std::memcpy(chars, s.data(), s.size());
  v.v_.s = chars;
  v.count_ = static_cast<std::uint32_t>(s.size());
  return v;
}

SceneValue SceneDocument::array(std::span<const SceneValue> items) {
  SceneValue v(SceneValue::Kind::array);
  auto* out = allocate_array<SceneValue>(items.size());
  std::copy(items.begin(), items.end(), out);
  v.v_.items = out;
  v.count_ = static_cast<std::uint32_t>(items.size());
  return v;
}

SceneValue SceneDocument::object(std::vector<SceneValue::Member>& members) {
  return object(members.data(), members.size());
}

SceneValue SceneDocument::object(SceneValue::Member* members, std::size_t count) {
  SceneValue v(SceneValue::Kind::object);
  const std::size_t n = sort_members(members, count);
  auto* out = allocate_array<SceneValue::Member>(n);
  std::copy(members, members + n, out);
  v.v_.members = out;
  v.count_ = static_cast<std::uint32_t>(n);
  return v;
}

SceneValue SceneDocument::with_member(const SceneValue& object, std::string_view key,
                                      const SceneValue& value) {
  std::vector<SceneValue::Member> members(object.members().begin(), object.members().end());
  members.push_back({string(key).text(), value});
  return this->object(members);
}

SceneValue SceneDocument::without_member(const SceneValue& object, std::string_view key) {
  std::vector<SceneValue::Member> members;
  for (const auto& m : object.members())
    if (m.key != key) members.push_back(m);
  return this->object(members);
}

// The bytes of the token nlohmann's lexer is reading, one at a time: a scene's strings are most
// of its bytes, and std::string's push_back is a call of its own for each. Here the byte is
// stored in place while there is room, and the room, once grown, serves every later token.
// The lexer needs no more of its text type than this: clearing, adding, and the bytes (ended
// by a zero for the C number readers).
class TokenText {
 public:
  using value_type = char;
  void clear() { size_ = 0; }
  void push_back(char c) {
    if (size_ + 1 >= room_.size()) grow();
    room_[size_++] = c;
  }
  char* data() {
    room_[size_] = '\0';
    return room_.data();
  }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {room_.data(), size_}; }

 private:
  // Apart, so that what the lexer inlines for each byte is the store alone.
  [[gnu::noinline]] void grow() { room_.resize(room_.size() * 2); }
  std::vector<char> room_ = std::vector<char>(64);
  std::size_t size_ = 0;
};

// nlohmann's JSON with that text type: only its reader is used, through SceneBuilder.
using LexedJson = nlohmann::basic_json<std::map, std::vector, TokenText>;

// A text's bytes as nlohmann's lexer takes them, one at a time from a pointer range, either as
// written or without the spaces and tabs that begin its lines: the lexer keeps count of, and
// a copy of, every byte it is given, and in a scene written by hand a third of them are
// indentation. A line break stays, so the tokens either side stay apart; inside a string a raw
// line break is no JSON whatever follows it. So the tokens, and whether the text is JSON, are
// the same either way.
class TextInput {
 public:
  using char_type = char;
  TextInput(std::string_view text, bool skip_indentation)
      : at_(text.data()), end_(text.data() + text.size()), skip_(skip_indentation) {}
  std::char_traits<char>::int_type get_character() {
    if (at_ == end_) return std::char_traits<char>::eof();
    const char c = *at_++;
    if (c == '\n' && skip_)
      while (at_ != end_ && (*at_ == ' ' || *at_ == '\t')) ++at_;
    return std::char_traits<char>::to_int_type(c);
  }

 private:
  const char* at_;
  const char* end_;
  bool skip_;
};

// nlohmann's JSON reader on `text`; json::sax_parse would build the readers of its binary
// formats too, which no file of the game is in.
template <class Sax>
bool read_json(TextInput input, Sax& sax) {
  return nlohmann::detail::parser<LexedJson, TextInput>(std::move(input), nullptr,
                                                        /*allow_exceptions=*/true,
                                                        /*skip_comments=*/false)
      .sax_parse(&sax, /*strict=*/true);
}

// nlohmann's parser calls these as it reads; each finished value goes to the container open
// around it. The pending elements and members of every open container share two stacks, so
// reading allocates only when a container closes, once, for exactly its size.
class SceneBuilder {
 public:
  using json = LexedJson;
  explicit SceneBuilder(SceneDocument& doc) : doc_(doc) {}

  bool null() { return put(SceneValue()); }
  bool boolean(bool b) { return put(SceneValue::boolean(b)); }
  bool number_integer(json::number_integer_t i) { return put(SceneValue::integer(i)); }
  bool number_unsigned(json::number_unsigned_t u) { return put(SceneValue::unsigned_integer(u)); }
  bool number_float(json::number_float_t d, const json::string_t&) {
    const double m = std::fabs(d);
    if (!(m <= largest)) largest = m;  // a NaN too, were one read
    return put(SceneValue::floating(d));
  }
  bool string(json::string_t& s) { return put(doc_.string(s.view())); }
  bool binary(json::binary_t&) { return true; }  // no JSON text holds one
  bool start_object(std::size_t) {
    open_.push_back({true, members_.size()});
    return true;
  }
  bool key(json::string_t& k) {
    members_.push_back({doc_.string(k.view()).text(), SceneValue()});
    return true;
  }
  bool end_object() {
    const std::size_t first = open_.back().first;
    open_.pop_back();
    // Sorted where they wait, then copied once into the document.
    const SceneValue v = doc_.object(members_.data() + first, members_.size() - first);
    members_.resize(first);
    return put(v);
  }
  bool start_array(std::size_t) {
    open_.push_back({false, items_.size()});
    return true;
  }
  bool end_array() {
    const std::size_t first = open_.back().first;
    open_.pop_back();
    SceneValue v = doc_.array(std::span<const SceneValue>(items_).subspan(first));
    items_.resize(first);
    return put(v);
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    // Syntax errors are numbered 1xx; a number past any type (out of range) 4xx.
    failure_ = {e.id / 100 == 1, position, e.what()};
    return false;
  }

  SceneValue root;
  SceneDocument::Failure failure_;
  std::size_t deepest = 0;
  double largest = 0;

 private:
  bool put(const SceneValue& v) {
    deepest = std::max(deepest, open_.size());
    if (open_.empty())
      root = v;
    else if (open_.back().object)
      members_.back().value = v;
    else
      items_.push_back(v);
    return true;
  }

  struct Open {
    bool object;
    std::size_t first;
  };
  SceneDocument& doc_;
  std::vector<Open> open_;
  std::vector<SceneValue> items_;
  std::vector<SceneValue::Member> members_;
};

bool SceneDocument::parse(std::string_view text, Failure& failure) {
  const auto read = [&](bool skip_indentation) {
    SceneBuilder builder(*this);
    if (!read_json(TextInput(text, skip_indentation), builder)) {
      failure = builder.failure_;
      return false;
    }
    root_ = builder.root;
    deepest_ = builder.deepest;
    largest_fraction_ = builder.largest;
    return true;
  };
  // A problem's place is told in the text as written: it is read again as it is.
  return read(/*skip_indentation=*/true) || read(/*skip_indentation=*/false);
}

}  // namespace lodge
