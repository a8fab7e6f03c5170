#include "engine/json_helper.hpp"

#include <gtest/gtest.h>

#include "screens/game_complete.hpp"

namespace lodge {
namespace {

TEST(JsonHelper, ReadsStringMembersByNameAndLeavesTheRestEmpty) {
  auto games = JsonHelper::GetArray<GameComplete::Game>(
      R"([{"Gameurl":"https://a/1","IconUrl":"https://a/1.png","extra":"x"},
          {"IconUrl":"https://b/2.png","Gameurl":7},
          {}])");
  ASSERT_TRUE(games);
  ASSERT_EQ(games->size(), 3u);
  EXPECT_EQ((*games)[0].Gameurl, "https://a/1");
  EXPECT_EQ((*games)[0].IconUrl, "https://a/1.png");
  EXPECT_EQ((*games)[1].Gameurl, "");  // a number is no address
  EXPECT_EQ((*games)[1].IconUrl, "https://b/2.png");
  EXPECT_EQ((*games)[2].Gameurl, "");
}

TEST(JsonHelper, AnythingButAnArrayOfObjectsIsNoList) {
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  for (const char* bad : {"", "{}", "{\"data\":[]}", "[1,2]", "[{}, \"x\"]",
                          "[{\"Gameurl\":", "<html>404</html>", "null"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(JsonHelper::GetArray<GameComplete::Game>(bad));
  }
  EXPECT_FALSE(JsonHelper::GetArray<GameComplete::Game>(deep));
  auto empty = JsonHelper::GetArray<GameComplete::Game>("[]");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(JsonHelper, NestedValuesFillNoField) {
  auto games = JsonHelper::GetArray<GameComplete::Game>(
      R"([{"Gameurl":{"a":[[[["x"]]]]},"IconUrl":"https://i/1.png"}])");
  ASSERT_TRUE(games);
  EXPECT_EQ((*games)[0].Gameurl, "");
  EXPECT_EQ((*games)[0].IconUrl, "https://i/1.png");
}

}  // namespace
}  // namespace lodge
