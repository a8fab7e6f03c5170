#include "engine/registry.hpp"

namespace lodge {

const BehaviourType& BehaviourRegistry::add_type(std::string name, TypeTag type,
                                                 std::unique_ptr<Behaviour> (*create)(),
                                                 void* (*as)(Behaviour&, TypeTag)) {
  auto t = std::make_unique<BehaviourType>(BehaviourType{name, type, create, as, {}});
  {
    auto prototype = t->create();
    Fields f;
    prototype->describe(f);
    for (auto& op : f.operations()) t->operations.emplace(std::string(op.name), op.call);
  }
  const BehaviourType& ref = *t;
  by_type_[type] = &ref;
  by_name_[std::move(name)] = std::move(t);
  return ref;
}

const BehaviourType* BehaviourRegistry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second.get();
}

const BehaviourType* BehaviourRegistry::find(TypeTag type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

void BehaviourRegistry::merge(const BehaviourRegistry& other) {
  for (auto& [name, t] : other.by_name_) {
    if (find(name)) continue;
    auto copy = std::make_unique<BehaviourType>(*t);
    by_type_[copy->type] = copy.get();
    by_name_[name] = std::move(copy);
  }
}

}  // namespace lodge
