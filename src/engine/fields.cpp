#include "engine/fields.hpp"

#include <cstdint>
#include <limits>

#include "engine/load_context.hpp"
#include "engine/node.hpp"
#include "engine/scene_value.hpp"
#include "engine/world.hpp"

namespace lodge {

using Value = SceneValue;

void NodeRef::set(Node* node) {
  if (!node) {
    table_.reset();
    return;
  }
  table_ = node->world().node_table();
  slot_ = node->table_slot();
  generation_ = table_->generation(slot_);
}

const Field* Fields::find(std::string_view name) const {
  for (auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

namespace {

const Value& J(const void* p) {
  return *static_cast<const Value*>(p);
}

template <class T>
void copy_plain(void* dst, const void* src) {
  *static_cast<T*>(dst) = *static_cast<const T*>(src);
}

// A number of a scene setting, whole or not, within 1e9, compared in its own type before it is
// converted (fractional ones the loader has vetted already).
bool bounded_float(const Value& j, float& out) {
  constexpr std::uint64_t max = 1'000'000'000;
  if (j.is_number_unsigned()) {
    if (j.get<std::uint64_t>() > max) return false;
  } else if (j.is_number_integer()) {
    const std::int64_t v = j.get<std::int64_t>();
    if (v > static_cast<std::int64_t>(max) || v < -static_cast<std::int64_t>(max)) return false;
  } else if (!j.is_number_float()) {
    return false;
  }
  out = j.get<float>();
  return true;
}

std::string read_floats(const Value& j, float* out, std::size_t min, std::size_t max) {
  if (j.is_number() && min <= 1) {
    if (!bounded_float(j, out[0])) return "expected a number within 1e9";
    return {};
  }
  if (!j.is_array() || j.size() < min || j.size() > max)
    return "expected a list of " + std::to_string(min) +
           (min == max ? "" : " to " + std::to_string(max)) + " numbers";
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return "expected numbers";
    if (!bounded_float(j[i], out[i])) return "expected numbers within 1e9";
  }
  return {};
}

template <class T>
std::string load_asset(void* m, const void* jp, LoadContext& ctx,
                       const T* (Assets::*lookup)(std::string_view) const, const char* what) {
  const Value& j = J(jp);
  if (j.is_null()) {
    *static_cast<const T**>(m) = nullptr;
    return {};
  }
  if (!j.is_string()) return std::string("expected the name of a ") + what;
  const T* a = (ctx.assets->*lookup)(j.get<std::string>());
  if (!a) return std::string("no ") + what + " named \"" + j.get<std::string>() + "\"";
  *static_cast<const T**>(m) = a;
  return {};
}

}  // namespace

#define LODGE_OPS(T, NAME, ...)                                                    \
  const FieldOps& FieldTraits<T>::ops() {                                          \
    static const FieldOps o{FieldKind::scalar, NAME, __VA_ARGS__, &copy_plain<T>}; \
    return o;                                                                      \
  }

LODGE_OPS(bool, "true or false", [](void* m, const void* j, LoadContext&) -> std::string {
  if (!J(j).is_boolean()) return "expected true or false";
  *static_cast<bool*>(m) = J(j).get<bool>();
  return {};
})
LODGE_OPS(int, "whole number", [](void* m, const void* j, LoadContext&) -> std::string {
  if (!J(j).is_number_integer()) return "expected a whole number";
  // Past the range a number would wrap silently, to some other valid-looking setting.
  const bool fits = J(j).is_number_unsigned()
                        ? J(j).get<std::uint64_t>() <= std::numeric_limits<int>::max()
                        : J(j).get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                              J(j).get<std::int64_t>() <= std::numeric_limits<int>::max();
  if (!fits) return "expected a whole number that fits in 32 bits";
  *static_cast<int*>(m) = J(j).get<int>();
  return {};
})
LODGE_OPS(float, "number", [](void* m, const void* j, LoadContext&) -> std::string {
  if (!J(j).is_number()) return "expected a number";
  if (!bounded_float(J(j), *static_cast<float*>(m))) return "expected a number within 1e9";
  return {};
})
LODGE_OPS(std::string, "text", [](void* m, const void* j, LoadContext&) -> std::string {
  if (!J(j).is_string()) return "expected a text";
  *static_cast<std::string*>(m) = J(j).get<std::string>();
  return {};
})
LODGE_OPS(Vec2, "pair of numbers", [](void* m, const void* j, LoadContext&) -> std::string {
  float v[2] = {0, 0};
  auto e = read_floats(J(j), v, 2, 2);
  if (e.empty()) *static_cast<Vec2*>(m) = {v[0], v[1]};
  return e;
})
LODGE_OPS(Vec3, "list of 2 or 3 numbers", [](void* m, const void* j, LoadContext&) -> std::string {
  float v[3] = {0, 0, 0};
  auto e = read_floats(J(j), v, 2, 3);
  if (e.empty()) *static_cast<Vec3*>(m) = {v[0], v[1], v[2]};
  return e;
})
LODGE_OPS(Color, "colour", [](void* m, const void* j, LoadContext&) -> std::string {
  float v[4] = {1, 1, 1, 1};
  auto e = read_floats(J(j), v, 3, 4);
  if (e.empty()) *static_cast<Color*>(m) = {v[0], v[1], v[2], v[3]};
  return e;
})
LODGE_OPS(const Picture*, "picture name", [](void* m, const void* j, LoadContext& c) {
  return load_asset<Picture>(m, j, c, &Assets::picture, "picture");
})
LODGE_OPS(const SoundClip*, "sound name", [](void* m, const void* j, LoadContext& c) {
  return load_asset<SoundClip>(m, j, c, &Assets::sound, "sound");
})
LODGE_OPS(const Font*, "font name", [](void* m, const void* j, LoadContext& c) {
  return load_asset<Font>(m, j, c, &Assets::font, "font");
})
LODGE_OPS(const Cursor*, "cursor name", [](void* m, const void* j, LoadContext& c) {
  return load_asset<Cursor>(m, j, c, &Assets::cursor, "cursor");
})
LODGE_OPS(const Clip*, "clip name", [](void* m, const void* j, LoadContext& c) {
  return load_asset<Clip>(m, j, c, &Assets::clip, "clip");
})
#undef LODGE_OPS

const FieldOps& FieldTraits<NodeRef>::ops() {
  static const FieldOps o{FieldKind::node_ref, "node path",
                          [](void* m, const void* j, LoadContext& ctx) -> std::string {
                            if (J(j).is_null()) return {};
                            if (!J(j).is_string()) return "expected a node path";
                            // Paths resolve once the whole tree exists; the loader finishes them.
                            ctx.refs.push_back({static_cast<NodeRef*>(m), J(j).get<std::string>(),
                                                ctx.base, nullptr, ctx.setting_text()});
                            return {};
                          },
                          &copy_plain<NodeRef>};
  return o;
}

const FieldOps& FieldTraits<std::vector<bool>>::ops() {
  static const FieldOps o{FieldKind::scalar, "list of true or false",
                          [](void* m, const void* jp, LoadContext&) -> std::string {
                            const Value& j = J(jp);
                            if (!j.is_array()) return "expected a list of true or false";
                            std::vector<bool> v;
                            for (const Value& e : j.items()) {
                              if (!e.is_boolean()) return "expected a list of true or false";
                              v.push_back(e.get<bool>());
                            }
                            *static_cast<std::vector<bool>*>(m) = std::move(v);
                            return {};
                          },
                          &copy_plain<std::vector<bool>>};
  return o;
}

std::string LoadContext::setting_text() const {
  std::string out;
  for (const Step& s : setting) {
    if (s.index != Step::kName) {
      out += '[' + std::to_string(s.index) + ']';
    } else {
      if (!out.empty()) out += '.';
      out += s.name;
    }
  }
  return out;
}

bool load_field(const FieldOps& ops, void* member, const void* jp, LoadContext& ctx) {
  const Value& j = J(jp);
  switch (ops.kind) {
    case FieldKind::scalar:
    case FieldKind::node_ref: {
      std::size_t before = ctx.refs.size();
      std::string e = ops.load(member, jp, ctx);
      if (ops.kind == FieldKind::node_ref && ctx.refs.size() > before) ctx.refs.back().ops = &ops;
      if (!e.empty()) ctx.fail(e);
      return e.empty();
    }
    case FieldKind::sequence: {
      if (!j.is_array()) {
        ctx.fail(std::string("expected a list of ") + ops.sequence->element->type_name);
        return false;
      }
      const auto items = j.items();
      ops.sequence->resize(member, items.size());
      bool ok = true;
      ctx.setting.emplace_back();
      for (std::size_t i = 0; i < items.size(); ++i) {
        ctx.setting.back() = {{}, i};
        ok &= load_field(*ops.sequence->element, ops.sequence->at(member, i), &items[i], ctx);
      }
      ctx.setting.pop_back();
      return ok;
    }
    case FieldKind::record: {
      if (!j.is_object()) {
        ctx.fail("expected an object of settings");
        return false;
      }
      Fields f;
      ops.describe(member, f);
      bool ok = true;
      ctx.setting.emplace_back();
      for (const auto& [key, value] : j.members()) {
        ctx.setting.back() = {key};
        const Field* field = f.find(key);
        if (!field) {
          ctx.fail("unknown setting");
          ok = false;
          continue;
        }
        ok &= load_field(*field->ops, field->member, &value, ctx);
      }
      ctx.setting.pop_back();
      return ok;
    }
  }
  return false;
}

namespace {

void copy_value(const FieldOps& ops, void* dst, const void* src, const CopyContext& ctx) {
  switch (ops.kind) {
    case FieldKind::scalar:
      ops.copy(dst, src);
      break;
    case FieldKind::node_ref: {
      auto* d = static_cast<NodeRef*>(dst);
      Node* n = static_cast<const NodeRef*>(src)->get();
      d->set(n && ctx.remap ? ctx.remap(n) : n);
      break;
    }
    case FieldKind::sequence: {
      const SequenceOps& s = *ops.sequence;
      std::size_t n = s.size(src);
      s.resize(dst, n);
      for (std::size_t i = 0; i < n; ++i)
        copy_value(*s.element, s.at(dst, i), s.at(const_cast<void*>(src), i), ctx);
      break;
    }
    case FieldKind::record: {
      Fields from, to;
      ops.describe(const_cast<void*>(src), from);
      ops.describe(dst, to);
      copy_fields(from, to, ctx);
      break;
    }
  }
}

}  // namespace

void copy_fields(const Fields& from, const Fields& to, const CopyContext& ctx) {
  auto& a = from.fields();
  auto& b = to.fields();
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i].ops == b[i].ops) copy_value(*a[i].ops, b[i].member, a[i].member, ctx);
}

Node* resolve_path(Node& scene_root, Node& base, std::string_view path) {
  if (path.starts_with("./") || path.starts_with("../") || path == "." || path == "..")
    return base.find(path);
  if (path.starts_with("/")) path.remove_prefix(1);
  return scene_root.find(path);
}

}  // namespace lodge
