#pragma once

// The behaviour classes by name and by type, and asking a behaviour whether it is of a class,
// without the compiler's run-time type information: the web module is built without it (its
// type names were a third of the module's data), so each class is told apart by an address of
// its own, and a behaviour answers for its class and the base classes it lists.

#include <cassert>
#include <map>
#include <memory>
#include <string>

#include "engine/behaviour.hpp"
#include "engine/fields.hpp"

namespace lodge {

// One address per type.
using TypeTag = const void*;
template <class T>
inline constexpr char type_tag_of = 0;
template <class T>
constexpr TypeTag type_tag() {
  return &type_tag_of<T>;
}

// A behaviour class that other code asks for by one of its base classes (every puzzle as a
// puzzle) lists those bases, itself included when it is such a base:
//   using queried_as = TypeList<puzzles::FramedPuzzle>;
// Subclasses inherit the list; a class with two such bases lists both.
template <class... Types>
struct TypeList {};
template <class T, class... Bases>
void* as_listed_base(T& self, TypeTag want, TypeList<Bases...>) {
  void* found = nullptr;
  ((found = found                       ? found
            : want == type_tag<Bases>() ? static_cast<void*>(static_cast<Bases*>(&self))
                                        : nullptr),
   ...);
  return found;
}
template <class T>
void* behaviour_as(Behaviour& b, TypeTag want) {
  T& self = static_cast<T&>(b);
  if (want == type_tag<T>()) return &self;
  if constexpr (requires { typename T::queried_as; })
    return as_listed_base(self, want, typename T::queried_as{});
  return nullptr;
}

struct BehaviourType {
  std::string name;
  TypeTag type;
  // Plain pointers, no std::function: one type-erased wrapper per behaviour class and per
  // operation was a large part of the web module's code.
  std::unique_ptr<Behaviour> (*create)();
  // A behaviour of this type as class `want` (this type or a base it lists), or null.
  void* (*as)(Behaviour&, TypeTag want);
  // Operations callable by name, taken once from a fresh instance's `describe`.
  std::map<std::string, Fields::Call, std::less<>> operations;
};

// The behaviour as a T (its class, or a base the class lists), or null.
template <class T>
T* behaviour_cast(Behaviour& b) {
  T* t = b.has_type() ? static_cast<T*>(b.type().as(b, type_tag<T>())) : nullptr;
#if defined(__cpp_rtti) && !defined(NDEBUG)
  // Where the compiler's type information is there (the desktop's debug builds, so every
  // test), it confirms each answer: a base class asked for but not listed shows here.
  assert(t == dynamic_cast<T*>(&b));
#endif
  return t;
}
template <class T>
const T* behaviour_cast(const Behaviour& b) {
  return behaviour_cast<T>(const_cast<Behaviour&>(b));
}

// Every behaviour a scene may name. A program fills one and hands it to its worlds.
class BehaviourRegistry {
 public:
  template <class T>
  const BehaviourType& add() {
    return add_type(
        T::type_name, type_tag<T>(),
        []() -> std::unique_ptr<Behaviour> { return std::make_unique<T>(); }, &behaviour_as<T>);
  }
  const BehaviourType& add_type(std::string name, TypeTag type,
                                std::unique_ptr<Behaviour> (*create)(),
                                void* (*as)(Behaviour&, TypeTag));
  const BehaviourType* find(std::string_view name) const;
  const BehaviourType* find(TypeTag type) const;
  // Copies every type of `other` that this registry does not hold yet.
  void merge(const BehaviourRegistry& other);

 private:
  std::map<std::string, std::unique_ptr<BehaviourType>, std::less<>> by_name_;
  std::map<TypeTag, const BehaviourType*> by_type_;
};

}  // namespace lodge
