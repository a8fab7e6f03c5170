#include <gtest/gtest.h>

#include "app/script.hpp"
#include "app/script_runner.hpp"
#include "app/standard_commands.hpp"

namespace lodge {
namespace {

struct ScriptParseTest : ::testing::Test {
  ScriptCommands commands;
  ScriptParseTest() { register_standard_commands(commands); }
  Script parse(const std::string& text) { return parse_script(text, "s.lodge", commands); }
};

TEST(ScriptTokens, QuotesCommentsAndSpaces) {
  std::string error;
  auto t = tokenize_script_line(
      "  expect  text \"A B/C\" \"say \\\"hi\\\" \\\\ # not a comment\" # a comment", error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[2].text, "A B/C");
  EXPECT_TRUE(t[2].quoted);
  EXPECT_EQ(t[3].text, "say \"hi\" \\ # not a comment");
  EXPECT_FALSE(t[1].quoted);

  // An empty quoted text is an argument, not nothing.
  t = tokenize_script_line("expect log \"\"\r", error);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[2].text, "");
  EXPECT_TRUE(t[2].quoted);
}

TEST_F(ScriptParseTest, ReadsCommandsAndSkipsCommentsAndBlankLines) {
  Script s = parse(
      "# a comment\n"
      "\n"
      "tap Canvas/Title/NewGame\r\n"
      "   # indented comment\n"
      "drag 1,2 -3.5,4e-1 5\n"
      "expect log \"two words\"\n"
      "expect text \"Canvas/A node\" done");
  ASSERT_TRUE(s.ok()) << s.errors[0];
  ASSERT_EQ(s.entries.size(), 4u);
  EXPECT_EQ(s.entries[0].line.number, 3);
  EXPECT_EQ(s.entries[0].line.command, "tap");
  EXPECT_FALSE(s.entries[0].expectation);
  EXPECT_EQ(s.entries[1].line.number, 5);
  EXPECT_EQ(s.entries[2].line.command, "expect log");
  EXPECT_TRUE(s.entries[2].expectation);
  ASSERT_EQ(s.entries[2].line.args.size(), 1u);
  EXPECT_EQ(s.entries[2].line.args[0].text, "two words");
  EXPECT_EQ(s.entries[3].line.number, 7);
}

TEST_F(ScriptParseTest, EveryBadLineIsReportedWithItsNumber) {
  struct Case {
    const char* line;
    const char* error;  // the whole message after "s.lodge:2: error: "
  };
  const Case cases[] = {
      {"jump A", "unknown command \"jump\""},
      {"\"tap\" A", "a line starts with a command, found the text \"tap\""},
      {"expect colour A red",
       "unknown \"expect colour\"; the expect commands are: active, exists, hover, inactive, "
       "local-position, log, log-contains, missing, no-log, position, sound, text"},
      {"tap", "tap: expected the node or point to tap, found nothing (usage: tap PATH|x,y)"},
      {"tap A B", "tap: unexpected \"B\" (usage: tap PATH|x,y)"},
      {"tap 1,x",
       "tap: expected the node or point to tap, found \"1,x\", which is not a point x,y "
       "(usage: tap PATH|x,y)"},
      {"tap 1,2,3",
       "tap: expected the node or point to tap, found \"1,2,3\", which is not a "
       "point x,y (usage: tap PATH|x,y)"},
      {"wait soon",
       "wait: expected the seconds to wait (a number), found \"soon\" (usage: wait "
       "SECONDS)"},
      {"wait -1",
       "wait: the seconds to wait must be from 0 to 100000, found -1 (usage: wait "
       "SECONDS)"},
      {"frames 2.5",
       "frames: expected the number of frames (a whole number), found \"2.5\" "
       "(usage: frames N)"},
      {"drag A B 0",
       "drag: the number of frames must be from 1 to 10000000, found 0 (usage: drag "
       "PATH|x,y PATH|x,y [FRAMES])"},
      {"back now", "back: unexpected \"now\" (usage: back)"},
      {"expect log \"open", "a quoted text is not closed"},
      {"expect log \"a\"b", "a space must follow the closing quote of \"a\""},
      {"expect log a\"b\"", "a quote inside \"a\\\"\"; put quotes around the whole text"},
      {"expect text A",
       "expect text: expected the text it shows, found nothing (usage: expect "
       "text PATH \"TEXT\")"},
      {"expect position A 1",
       "expect position: expected the position as x,y or x,y,z, found "
       "\"1\" (usage: expect position PATH x,y[,z] [TOLERANCE])"},
      {"expect position A 1,2 -0.5",
       "expect position: the tolerance must be at least 0, found "
       "-0.5 (usage: expect position PATH x,y[,z] [TOLERANCE])"},
      {"expect active \"\"",
       "expect active: expected the node's path, found an empty path "
       "(usage: expect active PATH)"},
      {"expect log-contains \"\"",
       "expect log-contains: the part to look for is empty (usage: "
       "expect log-contains \"PART\")"},
  };
  for (const Case& c : cases) {
    Script s = parse(std::string("frames 1\n") + c.line + "\nframes 1");
    ASSERT_EQ(s.errors.size(), 1u) << c.line;
    EXPECT_EQ(s.errors[0], std::string("s.lodge:2: error: ") + c.error) << c.line;
  }
}

TEST_F(ScriptParseTest, ListsAllErrorsNotJustTheFirst) {
  Script s = parse("tap\nframes 1\nfly\n\nwait x\n");
  ASSERT_EQ(s.errors.size(), 3u);
  EXPECT_EQ(s.errors[0].rfind("s.lodge:1: ", 0), 0u);
  EXPECT_EQ(s.errors[1].rfind("s.lodge:3: ", 0), 0u);
  EXPECT_EQ(s.errors[2].rfind("s.lodge:5: ", 0), 0u);
}

TEST_F(ScriptParseTest, QuotedArgumentIsAlwaysAPathAndBareNumbersAPoint) {
  ScriptLine line;
  line.command = "tap";
  line.args = {{"1,2", true}, {"1,2", false}, {"-0.5,.25", false}, {"Canvas/x,y", false}};
  ScriptArgs a(line, "");
  auto quoted = a.target("a");
  auto point = a.target("b");
  auto negative = a.target("c");
  auto name = a.target("d");
  ASSERT_TRUE(a.ok()) << a.error_text();
  EXPECT_EQ(quoted->path, "1,2");
  ASSERT_TRUE(point->is_point());
  EXPECT_EQ(point->point, (Vec2{1, 2}));
  EXPECT_EQ(negative->point, (Vec2{-0.5f, 0.25f}));
  EXPECT_EQ(name->path, "Canvas/x,y");
}

// Later work adds commands from its own files; a two-word command of a new family, a command
// that replaces a standard one, and state kept across lines all work through the table.
TEST_F(ScriptParseTest, CommandsAddedLaterParseAndRun) {
  struct Counter {
    int seen = 0;
  };
  commands.add("expect flag", "expect flag NAME N", [](ScriptArgs& a) -> ScriptStep {
    auto name = a.text("the flag");
    auto n = a.count("its index", 0, 104);
    if (!a.ok()) return {};
    return [name = *name, n = *n](ScriptContext& ctx) {
      int& seen = ctx.state<Counter>().seen;
      if (++seen == 2) ctx.fail("flag " + name + "[" + std::to_string(n) + "] set", "it clear");
    };
  });
  commands.add("back", "back TIMES", [](ScriptArgs& a) -> ScriptStep {
    auto n = a.count("how often", 1, 3);
    if (!n) return {};
    return [n = *n](ScriptContext& ctx) { ctx.frames(static_cast<std::uint64_t>(n)); };
  });
  commands.add("flag", "flag NAME", [](ScriptArgs& a) -> ScriptStep {
    a.text("the flag");
    return [](ScriptContext&) {};
  });

  Script s = parse("expect flag obj_arr 7\nback 3\nexpect flag door_arr 12\nflag x\n");
  ASSERT_TRUE(s.ok()) << s.errors[0];
  EXPECT_TRUE(s.entries[0].expectation);
  EXPECT_FALSE(s.entries[3].expectation);  // a one-word command whose name starts alike

  Script bad = parse("expect flag obj_arr 105\nback\n");
  ASSERT_EQ(bad.errors.size(), 2u);
  EXPECT_NE(bad.errors[0].find("its index must be from 0 to 104"), std::string::npos);
  EXPECT_NE(bad.errors[1].find("usage: back TIMES"), std::string::npos);

  BehaviourRegistry registry;
  TempFolder data("lodge-app-test");
  HeadlessSession session(registry, {data.path(), 1, nullptr});
  std::ostringstream report;
  ScriptOutcome o = ScriptRunner(session, report).run(s);
  EXPECT_EQ(o.expectations, 2);
  EXPECT_EQ(o.failed, 1);
  EXPECT_EQ(o.frames, 4u);  // the first frame, then back 3
  EXPECT_EQ(report.str(), "s.lodge:3: expected flag door_arr[12] set, found it clear\n");
}

}  // namespace
}  // namespace lodge
