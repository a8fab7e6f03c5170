#pragma once

#include <string>

#include "engine/behaviour.hpp"
#include "engine/registry.hpp"

namespace lodge {

class Global;
class EMP_Script;

// The plain buttons of the game: the close button of zoom and inner views, the strip's scroll
// buttons, sharing, sound, walkthrough, the site and store links, and the buttons of number
// locks. Every button gets the same press look, input gating and save after use; what it then
// does is decided by its node's name. One press latch is shared by all of them.
class Click_fun : public Behaviour {
 public:
  static constexpr const char* type_name = "Click_fun";

  struct Shared {
    int clk_enable = 0;  // 0 idle, 1 pressed
    Vec3 temp_scale;     // the pressed button's local scale at its press
    // The button that shrank at that press, until its look is given back.
    NodeRef shrunk;
  };

  // The role of a behaviour (a number lock) that takes the presses of the buttons below its
  // node: a button whose parent carries one gets no press look and hands its release over.
  class Receiver {
   public:
    // Buttons find their receiver by this role (behaviour_cast).
    using queried_as = TypeList<Receiver>;
    virtual void click_fun(Node& button) = 0;

   protected:
    ~Receiver() = default;
  };
  // The receiver on a button's parent, or null.
  static Receiver* receiver_of(const Node& button);

  // "Web_logo": the maker's portal site.
  std::string site_address = "https://hollowlodge.games/";
  // "Walkthrough" on the web build: the hosts of the maker's own two sites, told apart in the
  // log from the portals that host the game.
  std::string site_host = "hollowlodge.games";
  std::string second_site_host = "www.hollowlodge.games";

  void describe(Fields& f) override;
  void on_pointer_down() override;
  void on_pointer_up() override;
  void clk_enab_fun();

  Shared& shared() const;

 private:
  void show_glow(bool on);
  void give_back_look();
  void dispatch(Global& g);
  void close_view(Global& g);
  void open_address(const std::string& url);
  void walkthrough(Global& g);
  void toggle_sound();
  lodge::EMP_Script* emp(Global& g);
};

}  // namespace lodge
