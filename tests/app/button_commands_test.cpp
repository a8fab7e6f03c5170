#include "app/button_commands.hpp"

#include <gtest/gtest.h>

#include "app_test_support.hpp"

namespace lodge::test {
namespace {

struct Session {
  ScriptHarness h;
  Session() {
    register_button_commands(h.commands);
    h.load(R"({"root": {"children": [{"name": "Stage"}]}})");
  }
  RecordingOpener& opener() { return h.session->opener(); }
};

TEST(ButtonCommands, OpenedReadsOnThroughTheAcceptedRequests) {
  Session s;
  s.opener().open("https://a.example/");
  s.opener().open("javascript:alert(1)");
  s.opener().open("https://b.example/");
  EXPECT_TRUE(s.h.run("expect opened \"https://a.example/\"\n"
                      "expect opened \"https://b.example/\"\n"
                      "expect opened none")
                  .passed());
  // Already read past, refused, or never asked for.
  for (const char* line :
       {"expect opened \"https://a.example/\"", "expect opened \"javascript:alert(1)\"",
        "expect opened \"https://c.example/\""}) {
    Session fresh;
    fresh.opener().open("https://a.example/");
    fresh.opener().open("javascript:alert(1)");
    std::string script = std::string("expect opened \"https://a.example/\"\n") + line;
    EXPECT_EQ(fresh.h.run(script).failed, 1) << line;
  }
}

TEST(ButtonCommands, NoneFailsWhileAnAddressIsUnread) {
  Session s;
  s.opener().open("https://a.example/");
  EXPECT_EQ(s.h.run("expect opened none").failed, 1);
}

TEST(ButtonCommands, AudioTellsPausedFromPlaying) {
  Session s;
  EXPECT_EQ(s.h.run("expect audio playing\nexpect audio paused").failed, 1);
  s.h.session->audio().set_paused(true);
  EXPECT_EQ(s.h.run("expect audio paused").failed, 0);
  EXPECT_FALSE(s.h.parse("expect audio muted").errors.empty());
}

}  // namespace
}  // namespace lodge::test
