#include <gtest/gtest.h>

#include "../items/items_run.hpp"

namespace lodge {
namespace {

using testing::DataFolder;
using testing::GameRun;
using testing::ItemRun;

// The items scene's act card watches board 7's flag: the act begins with that drop. It marks
// clue 60 once it has shown.
ItemRun::Prepare holding_seven(bool dropped, bool card_seen = false) {
  return [dropped, card_seen](Global& g) {
    g.inv_arr = {0, 0, 0, 0, 7};
    g.obj_arr[7] = true;
    g.hit_arr[7] = dropped;
    g.seen_arr[60] = card_seen;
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
  EXPECT_TRUE(run.saved_flag(&SaveData::seen_arr, 60));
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
  ItemRun past(resumed, holding_seven(true, true));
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

// A player who leaves between the drop and the card (the save has the act begun, the card
// unseen) meets it once back in a room, never over the title, and only that once.
TEST(ActCard, ACardARunEndedBeforeShowsAtTheNextResumeOnce) {
  DataFolder data;
  ItemRun::prepared(data, holding_seven(true, false));
  {
    GameRun title(data.path, "items");
    title.wait(2);
    EXPECT_FALSE(title.active("act_card/card"));
    title.tap("Title/Play_Page/Resume");
    title.wait(0.5f);
    EXPECT_FALSE(title.active("act_card/card"));
    title.wait(0.6f);
    ASSERT_TRUE(title.active("act_card/card"));
    title.wait(4.1f);
    EXPECT_FALSE(title.active("act_card/card"));
  }
  GameRun again(data.path, "items");
  again.tap("Title/Play_Page/Resume");
  again.wait(2);
  EXPECT_FALSE(again.active("act_card/card"));
  // A new game over such a save owes no card either.
  DataFolder fresh;
  ItemRun::prepared(fresh, holding_seven(true, false));
  GameRun restarted(fresh.path, "items");
  for (const char* button :
       {"Title/Play_Page/NewGame", "Title/Play_Page/Alert/Yes", "Title/inst/Play"})
    restarted.tap(button);
  ASSERT_FALSE(restarted.global().hit_arr[7]);
  restarted.wait(2);
  EXPECT_FALSE(restarted.active("act_card/card"));
}

}  // namespace
}  // namespace lodge
