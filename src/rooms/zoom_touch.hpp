#pragma once

#include <string>
#include <vector>

#include "engine/behaviour.hpp"

namespace lodge {

class Global;

// On each zoom hotspot of a room: a release opens the zoom view "zoom" + its number under
// `Global.zoom_container`, unless the view's puzzle was solved or `zoom_end_conditions` holds.
// The `Zoom_Touch` that `Global.Zoom_Touch` holds also closes the view when a puzzle is
// solved (`hide_show_fun`) and, with a `char_scale`, runs the end sequence up to the
// completion screen.
class Zoom_Touch : public Behaviour {
 public:
  static constexpr const char* type_name = "Zoom_Touch";

  struct Shared {
    // Phone build: the backdrop's width scale, fixed at the first zoom of the run.
    float zoombg_scaleX = 0;
    // The hotspot that opened the current zoom view.
    NodeRef current_zoom_mc;
  };

  int zoom_num = 0;  // 0: the number after the name's first four characters
  std::string seen_true;
  std::string zoom_end_conditions;
  bool solved_zoom = false;
  // Read from the behaviour `hide_show_fun` runs on (the one `Global.Zoom_Touch` holds).
  float char_scale = 0;
  float hide_show_time = 0;
  bool quick_object_show = false;
  std::vector<NodeRef> hide_arr;
  std::vector<NodeRef> show_arr;

  void describe(Fields& f) override;
  std::string check() const override;
  void start() override;
  void on_pointer_enter() override;
  void on_pointer_exit() override;
  void on_pointer_up() override;

  // Tests `zoom_end_conditions`; when they hold the hotspot is switched off for the run.
  void condition_fun();
  // A puzzle was solved: close the zoom view and give the current hotspot its solved look.
  void hide_show_fun();
  // A puzzle in view `zoom`, opened from `hotspot`, was solved a moment ago: closes that view
  // when it is still the one open, and gives that hotspot its solved look. True when it closed
  // the view.
  bool puzzle_solved(int zoom, Node* hotspot);
  // The current hotspot's solved look ("object") and its hide and show lists.
  void hide_show_time_fun();
  // The end sequence: the banner and the figure, then the completion screen.
  void game_complete_fun();
  void congrts_page();

  Shared& shared() const;

 private:
  Global* global() const;
  // Takes zoom_num from the name when it is 0 and checks it indexes a flag; logs when not.
  bool number_known(const Global& g);
  void set_cursor(std::size_t index) const;
  // Step 9 of opening: the zoom backdrop's scale for this build.
  void scale_backdrop(Global& g, Node& bg);
  // Hides view `zoom` and its backdrop, and shows the room; false, changing nothing, when the
  // scene lacks one of them.
  bool close_view(Global& g, int zoom);
  // The hotspot's solved look: the opening effect, no more taps, its panel played or hidden,
  // its object and lists after `hide_show_time`.
  void show_solved(Global& g, Node& hot);
  void solved_look(Node* hot);
};

}  // namespace lodge
