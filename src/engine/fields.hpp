#pragma once

// The one list of a behaviour's scene settings. A behaviour names each setting once in
// `describe`; loading, copying and checking a scene all walk that same list.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets.hpp"
#include "engine/math.hpp"
#include "engine/node_table.hpp"

namespace lodge {

class Node;
class Behaviour;
class Fields;

// A reference to a node that goes empty when the node is destroyed.
class NodeRef {
 public:
  NodeRef() = default;
  NodeRef(Node* node) { set(node); }  // NOLINT: a plain pointer converts naturally
  Node* get() const { return table_ ? table_->at(slot_, generation_) : nullptr; }
  void set(Node* node);
  Node* operator->() const { return get(); }
  Node& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const NodeRef& a, const NodeRef& b) { return a.get() == b.get(); }

 protected:
  // Which life of which slot the reference is to: one value per node that ever lived here.
  std::uint64_t identity() const { return (std::uint64_t{slot_} << 32) | generation_; }

 private:
  std::shared_ptr<const NodeTable> table_;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

// A reference to the behaviour of type T on a node, written in a scene as the node's path.
template <class T>
class BehaviourRef : public NodeRef {
 public:
  using NodeRef::NodeRef;
  T* get() const;
  T* operator->() const { return get(); }
  static T* find_on(const Node& node);
  explicit operator bool() const { return get() != nullptr; }

 private:
  // The behaviour found on the node the last time. A node keeps its behaviours for as long as
  // it lives, so while the node resolves, so does this; a copy of the reference finds it anew.
  mutable T* found_ = nullptr;
  mutable std::uint64_t found_on_ = 0;
};

enum class FieldKind { scalar, node_ref, sequence, record };

struct LoadContext;  // defined by the scene loader
struct CopyContext {
  // Maps nodes of a copied subtree to their copies, so references inside it follow the copy.
  std::function<Node*(Node*)> remap;
};

struct FieldOps;

struct SequenceOps {
  std::size_t (*size)(const void*);
  void (*resize)(void*, std::size_t);
  void* (*at)(void*, std::size_t);
  const FieldOps* element;
};

struct FieldOps {
  FieldKind kind;
  const char* type_name;  // for messages: "number", "node path", "list of ..."
  // scalar: parses `json` (a `const SceneValue*`) into the member, or returns an error.
  std::string (*load)(void* member, const void* json, LoadContext& ctx) = nullptr;
  // scalar and node_ref: copies one value.
  void (*copy)(void* dst, const void* src) = nullptr;
  const SequenceOps* sequence = nullptr;
  void (*describe)(void* record, Fields& fields) = nullptr;  // record
  bool (*accepts)(const Node& node) = nullptr;               // node_ref: a type to find there
  const char* wanted = nullptr;                              // node_ref: that type's name
};

template <class T>
struct FieldTraits;  // defined below for each type a setting may have

template <class T>
const FieldOps& field_ops() {
  return FieldTraits<T>::ops();
}

struct Field {
  std::string_view name;
  void* member;
  const FieldOps* ops;
};

class Fields {
 public:
  // Room for any behaviour's list at once: a scene load describes every component and
  // behaviour it reads, and growing each list step by step was most of that cost.
  Fields() { fields_.reserve(16); }
  template <class T>
  Fields& add(std::string_view name, T& member) {
    fields_.push_back({name, &member, &field_ops<T>()});
    return *this;
  }
  // An operation a delayed call or a scene binding may call by name: a member of the
  // behaviour's own class, called on that class's instances only, so it is kept as a member
  // of the base (`(b.*call)()`) and needs no wrapper of its own.
  using Call = void (Behaviour::*)();
  template <class B>
  Fields& operation(std::string_view name, void (B::*fn)()) {
    operations_.push_back({name, static_cast<Call>(fn)});
    return *this;
  }

  struct Operation {
    std::string_view name;
    Call call;
  };
  const std::vector<Field>& fields() const { return fields_; }
  const std::vector<Operation>& operations() const { return operations_; }
  const Field* find(std::string_view name) const;

 private:
  std::vector<Field> fields_;
  std::vector<Operation> operations_;
};

// Copies every field of `from` onto `to` (two records described by the same code).
void copy_fields(const Fields& from, const Fields& to, const CopyContext& ctx);

// --- field types -----------------------------------------------------------------------

#define LODGE_SCALAR_FIELD(T)     \
  template <>                     \
  struct FieldTraits<T> {         \
    static const FieldOps& ops(); \
  };
LODGE_SCALAR_FIELD(bool)
LODGE_SCALAR_FIELD(int)
LODGE_SCALAR_FIELD(float)
LODGE_SCALAR_FIELD(std::string)
LODGE_SCALAR_FIELD(Vec2)
LODGE_SCALAR_FIELD(Vec3)
LODGE_SCALAR_FIELD(Color)
LODGE_SCALAR_FIELD(const Picture*)
LODGE_SCALAR_FIELD(const SoundClip*)
LODGE_SCALAR_FIELD(const Font*)
LODGE_SCALAR_FIELD(const Cursor*)
LODGE_SCALAR_FIELD(const Clip*)
LODGE_SCALAR_FIELD(NodeRef)
#undef LODGE_SCALAR_FIELD

template <class T>
struct FieldTraits<BehaviourRef<T>> {
  static const FieldOps& ops() {
    static const FieldOps o = [] {
      FieldOps r = field_ops<NodeRef>();
      r.accepts = [](const Node& n) { return BehaviourRef<T>::find_on(n) != nullptr; };
      r.wanted = T::type_name;
      return r;
    }();
    return o;
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static const FieldOps& ops() {
    static const SequenceOps seq{
        [](const void* v) { return static_cast<const std::vector<T>*>(v)->size(); },
        [](void* v, std::size_t n) { static_cast<std::vector<T>*>(v)->resize(n); },
        [](void* v, std::size_t i) -> void* { return &(*static_cast<std::vector<T>*>(v))[i]; },
        &field_ops<T>()};
    static const FieldOps o{FieldKind::sequence, "list", nullptr, nullptr, &seq};
    return o;
  }
};

template <>
struct FieldTraits<std::vector<bool>> {  // a packed vector has no element addresses
  static const FieldOps& ops();
};

// Any struct with `void describe(Fields&)` is a record setting: a JSON object by field name.
template <class T>
requires requires(T t, Fields& f) {
  t.describe(f);
}
struct FieldTraits<T> {
  static const FieldOps& ops() {
    static const FieldOps o{
        FieldKind::record, "record", nullptr,
        nullptr,           nullptr,  [](void* r, Fields& f) { static_cast<T*>(r)->describe(f); }};
    return o;
  }
};

}  // namespace lodge
