#pragma once

#include "engine/behaviour.hpp"

namespace lodge {

class Global;

// The title screen: new game (through the replace-saved-game alert and the instructions
// page) or Resume. The scene binds its controls to the four actions.
class Title : public Behaviour {
 public:
  static constexpr const char* type_name = "Title";

  struct Shared {
    Global* global = nullptr;
    bool alert_display = false;  // the alert no longer needs to be shown
  };

  void describe(Fields& f) override;
  void start() override;

  void inst_fun();
  void alert_cancel_fun();
  void play_fun();
  void resume_fun();

  Shared& shared() const;

 private:
  void leave(bool new_game);
};

}  // namespace lodge
