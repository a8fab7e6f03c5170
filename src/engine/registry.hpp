#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/behaviour.hpp"
#include "engine/fields.hpp"

namespace lodge {

struct BehaviourType {
  std::string name;
  std::type_index type;
  // Plain pointers, no std::function: one type-erased wrapper per behaviour class and per
  // operation was a large part of the web module's code.
  std::unique_ptr<Behaviour> (*create)();
  // Operations callable by name, taken once from a fresh instance's `describe`.
  std::map<std::string, Fields::Call, std::less<>> operations;
};

// Every behaviour a scene may name. A program fills one and hands it to its worlds.
class BehaviourRegistry {
 public:
  template <class T>
  const BehaviourType& add() {
    return add_type(T::type_name, typeid(T),
                    []() -> std::unique_ptr<Behaviour> { return std::make_unique<T>(); });
  }
  const BehaviourType& add_type(std::string name, std::type_index type,
                                std::unique_ptr<Behaviour> (*create)());
  const BehaviourType* find(std::string_view name) const;
  const BehaviourType* find(std::type_index type) const;
  // Copies every type of `other` that this registry does not hold yet.
  void merge(const BehaviourRegistry& other);

 private:
  std::map<std::string, std::unique_ptr<BehaviourType>, std::less<>> by_name_;
  std::map<std::type_index, const BehaviourType*> by_type_;
};

}  // namespace lodge
