#include <gtest/gtest.h>

#include "../items/items_run.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::ItemRun;

// The items scene's act card watches board 7's flag: the act begins with that drop.
ItemRun::Prepare holding_seven(bool dropped) {
  return [dropped](Global& g) {
    g.inv_arr = {0, 0, 0, 0, 7};
    g.obj_arr[7] = true;
    g.hit_arr[7] = dropped;
  };
}

TEST(ActCard, TheDropThatBeginsTheActShowsTheCardOnceAndATapTakesItAway) {
  DataFolder data;
  ItemRun run(data, holding_seven(false));
  run.drag_item(7, "Bg1/board7");
  ASSERT_TRUE(run.global().hit_arr[7]);
  // The drop's own animation first, then the card.
  run.wait(0.5f);
  EXPECT_FALSE(run.active("act_card/card"));
  run.wait(0.6f);
  ASSERT_TRUE(run.active("act_card/card"));
  // The card holds the tap: the room beneath, the board included, hears nothing of it.
  const std::size_t wrong = run.audio.plays("wrong");
  run.tap("Bg1/board7");
  EXPECT_FALSE(run.active("act_card/card"));
  EXPECT_EQ(run.audio.plays("wrong"), wrong);
  EXPECT_FALSE(run.active("caption"));
  run.wait(5);
  EXPECT_FALSE(run.active("act_card/card"));
}

TEST(ActCard, ARunThatStartsPastTheActNeverShowsItAndAnUntappedCardGoesByItself) {
  DataFolder resumed;
  ItemRun past(resumed, holding_seven(true));
  past.wait(2);
  EXPECT_FALSE(past.active("act_card/card"));

  DataFolder data;
  ItemRun run(data, holding_seven(false));
  run.drag_item(7, "Bg1/board7");
  run.wait(1.1f);
  ASSERT_TRUE(run.active("act_card/card"));
  run.wait(4.1f);
  EXPECT_FALSE(run.active("act_card/card"));
}

}  // namespace
}  // namespace lodge
