#pragma once

// A title card between two acts. The second act of a game begins with one step of play (a door
// opening, say) and nothing else marks it; the card names the act over the room for a moment.
// It watches one hit target's flag: when the flag turns on during play, the card's "card"
// child shows `delay` seconds later (after the step's own animation), stays `seconds`, and a
// tap anywhere takes it away sooner (its collider covers the view, so that tap reaches nothing
// else). A run that starts with the flag already on, a Resume past the act, does not see it
// again; with a `seen_flag`, the card marks that clue once shown, so a player who left in the
// moment between the drop and the card sees it at the next Resume, once the title has gone.

#include "engine/behaviour.hpp"

namespace lodge {

class Act_Card : public Behaviour {
 public:
  static constexpr const char* type_name = "Act_Card";

  // The `hit_arr` flag whose coming on begins the act.
  int hit_flag = 0;
  float delay = 1.0f;
  float seconds = 4.5f;
  // The `seen_arr` clue the card marks, and saves, when it shows; 0 for none.
  int seen_flag = 0;

  void describe(Fields& f) override;
  std::string check() const override;
  void start() override;
  void update() override;

  void show();
  void hide();

 private:
  bool flag_on() const;
  bool seen() const;
  // Play is on: the title has gone and no view is open over the room.
  bool in_play() const;
  Node* card() const;
  bool was_on_ = false;
  bool owed_ = false;  // begun in an earlier run that ended before its card showed
  int shown_ = 0;      // counts cards shown, so an old one's timer leaves a newer one alone
};

}  // namespace lodge
