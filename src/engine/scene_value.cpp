#include "engine/scene_value.hpp"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

namespace lodge {

namespace {

// Blocks of this size hold the bundled scene's values in a handful; a larger request has a
// block of its own.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

bool key_less(const SceneValue::Member& a, const SceneValue::Member& b) {
  return a.key < b.key;
}

// Sorts members by key, keeping the last of equal keys, as a JSON object read into a map
// keeps them; returns how many remain at the front.
std::size_t sort_members(SceneValue::Member* m, std::size_t n) {
  if (n < 2) return n;
  bool sorted = true;
  for (std::size_t i = 1; i < n && sorted; ++i) sorted = m[i - 1].key < m[i].key;
  if (sorted) return n;
  if (n <= 16) {
    // Small objects, nearly all of a scene: an insertion sort, stable, without a buffer.
    for (std::size_t i = 1; i < n; ++i) {
      SceneValue::Member x = m[i];
      std::size_t j = i;
      for (; j > 0 && key_less(x, m[j - 1]); --j) m[j] = m[j - 1];
      m[j] = x;
    }
  } else {
    std::stable_sort(m, m + n, key_less);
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
  // Members are sorted: a binary search, though most objects hold a handful.
  const Member* first = v_.members;
  std::size_t n = count_;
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

void* SceneDocument::allocate(std::size_t bytes) {
  bytes = (bytes + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  if (bytes > left_) {
    const std::size_t size = std::max(bytes, kBlockBytes);
    // Not cleared: every byte is written before it is read.
    blocks_.emplace_back(new std::byte[size]);
    free_ = blocks_.back().get();
    left_ = size;
  }
  void* p = free_;
  free_ += bytes;
  left_ -= bytes;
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
  SceneValue v(SceneValue::Kind::object);
  const std::size_t n = sort_members(members.data(), members.size());
  auto* out = allocate_array<SceneValue::Member>(n);
  std::copy(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(n), out);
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

// nlohmann's parser calls these as it reads; each finished value goes to the container open
// around it. The pending elements and members of every open container share two stacks, so
// reading allocates only when a container closes, once, for exactly its size.
class SceneBuilder {
 public:
  using json = nlohmann::json;
  explicit SceneBuilder(SceneDocument& doc) : doc_(doc) {}

  bool null() { return put(SceneValue()); }
  bool boolean(bool b) { return put(SceneValue::boolean(b)); }
  bool number_integer(json::number_integer_t i) { return put(SceneValue::integer(i)); }
  bool number_unsigned(json::number_unsigned_t u) { return put(SceneValue::unsigned_integer(u)); }
  bool number_float(json::number_float_t d, const json::string_t&) {
    return put(SceneValue::floating(d));
  }
  bool string(json::string_t& s) { return put(doc_.string(s)); }
  bool binary(json::binary_t&) { return true; }  // no JSON text holds one
  bool start_object(std::size_t) {
    open_.push_back({true, members_.size()});
    return true;
  }
  bool key(json::string_t& k) {
    members_.push_back({doc_.string(k).text(), SceneValue()});
    return true;
  }
  bool end_object() {
    const std::size_t first = open_.back().first;
    open_.pop_back();
    std::vector<SceneValue::Member>& tail = scratch_;
    tail.assign(members_.begin() + static_cast<std::ptrdiff_t>(first), members_.end());
    members_.resize(first);
    return put(doc_.object(tail));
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

 private:
  bool put(const SceneValue& v) {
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
  std::vector<SceneValue::Member> members_, scratch_;
};

bool SceneDocument::parse(std::string_view text, Failure& failure) {
  SceneBuilder builder(*this);
  if (!nlohmann::json::sax_parse(text, &builder)) {
    failure = builder.failure_;
    return false;
  }
  root_ = builder.root;
  return true;
}

}  // namespace lodge
