#pragma once

#include "engine/behaviour.hpp"

namespace lodge {

// A banner picture of the scene's own, shown on builds without the phone's banner advert and
// taken away on the phone, where the kit's banner stands in its place.
class Banner_Script : public Behaviour {
 public:
  static constexpr const char* type_name = "Banner_Script";

  void describe(Fields& f) override;
  void start() override;
  void close_title_banner();
};

}  // namespace lodge
