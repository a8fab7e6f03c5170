// Downloads by address: the game's own site by relative address, and what is never fetched.

#include <gtest/gtest.h>

#include "backends/headless/standin_http.hpp"

namespace lodge::test {
namespace {

TEST(OwnAddress, NamesAFileInTheGamesFolderAndNothingOutsideIt) {
  for (const char* url : {"ad_controller.json", "lists/more_games.json", "a-b_c.1.json"})
    EXPECT_TRUE(is_own_address(url)) << url;
  for (const char* url :
       {"", "/ad_controller.json", "//host.example/x.json", "../save.txt", "lists/../../x",
        "./x.json", "lists//x.json", "lists/", "https://host.example/x.json", "x.json?a=1",
        "x json", "x\\y.json", "javascript:alert(1)", "%2e%2e/x"})
    EXPECT_FALSE(is_own_address(url)) << url;
}

TEST(OwnAddress, TheStandInAnswersItAsScriptedAndRefusesAnAddressThatLeavesTheFolder) {
  StandInHttp http;
  http.answer("ad_controller.json", {200, "[]"});
  std::vector<Http::Response> got;
  auto keep = [&](const Http::Response& r) { got.push_back(r); };
  http.get("ad_controller.json", keep);
  http.get("../ad_controller.json", keep);
  http.get("other.json", keep);
  http.deliver();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(got[0].ok());
  EXPECT_EQ(got[0].text(), "[]");
  EXPECT_EQ(got[1].error, "not an http or https address");
  EXPECT_NE(got[2].error.find("no answer"), std::string::npos) << got[2].error;
}

}  // namespace
}  // namespace lodge::test
