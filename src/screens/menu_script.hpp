#pragma once

// The in-game menu: a settings button that slides the panel "Menu" in and out, and, while it
// is open, the walkthrough button and the switches for sound effects and music. Each of the
// four buttons carries this behaviour and acts by its node's name; one press latch serves all.
// A scene may add a fifth, "Hint": the hotspot hint for players with no H key, which shuts the
// menu and outlines what can still be used.

#include "engine/behaviour.hpp"

namespace lodge {

class Global;

class Menu_Script : public Behaviour {
 public:
  static constexpr const char* type_name = "Menu_Script";
  static constexpr float kClosedX = 639;
  static constexpr float kOpenX = 256;

  struct Shared {
    Vec3 temp_scale;          // the last pressed button's scale
    int clk_enab = 0;         // 1 from an accepted press until 0.3 s after its handled release
    int presses = 0;          // counts accepted presses, so a long press knows it is still the same
    bool held_long = false;   // the settings button was held for the hotspot hint
    bool hint_asked = false;  // the menu's hint button was pressed: the hint follows the close
  };
  // Holding the settings button this long shows the hotspot hint instead of opening the menu.
  static constexpr float kLongPressSeconds = 0.6f;

  void describe(Fields& f) override;
  void start() override;
  void on_pointer_down() override;
  void on_pointer_up() override;

  void clk_enab_fun();
  void menu_closed();

  Shared& shared() const;

 private:
  void show_extras(bool on) const;
  // Slides the menu shut, as the settings button does when it shows its close picture.
  void close_menu(Global& g, Node& settings);
  void walkthrough(Global& g);
  static void switch_to(Node& button, bool on);
};

}  // namespace lodge
