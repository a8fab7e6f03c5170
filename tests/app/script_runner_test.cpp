#include <gtest/gtest.h>

#include "app_test_support.hpp"

namespace lodge::test {
namespace {

// The camera is off-centre and zoomed, and Stage is moved and scaled, so a pointer that skips
// the world-to-screen conversion or the transform chain lands somewhere else.
const char* kScene = R"({
  "resolution": [800, 600],
  "camera": {"position": [2, 1], "size": 4},
  "pictures": {"dot": {"size": [10, 10]}},
  "sounds": {"click": {}},
  "root": {"children": [
    {"name": "Stage", "position": [1, 1], "scale": 2, "children": [
      {"name": "Offset", "position": [1, 0, 0.5],
       "collider": {"size": [1, 1], "offset": [0.5, 0.5]}, "behaviours": [{"type": "Probe"}]},
      {"name": "Plain", "position": [-1, -1]}
    ]},
    {"name": "Low", "position": [-2, 2], "collider": {"size": [2, 2]},
     "behaviours": [{"type": "Probe"}]},
    {"name": "High", "position": [-2, 2], "sprite": {"picture": "dot", "order": 3},
     "collider": {"size": [1, 1]}, "behaviours": [{"type": "Probe"}]},
    {"name": "Far", "position": [0, -2], "collider": {"size": [1, 1]},
     "behaviours": [{"type": "Probe", "sound": "click"}]},
    {"name": "Label", "position": [5, 5], "text": "Hello world"},
    {"name": "Clock", "behaviours": [{"type": "Ticker"}]},
    {"name": "Off", "active": false, "collider": true, "behaviours": [{"type": "Probe"}],
     "children": [{"name": "Child"}]}
  ]}
})";

struct ScriptRunnerTest : ::testing::Test {
  ScriptHarness h;
  ScriptRunnerTest() { h.load(kScene); }

  // The presses, drags and releases a node received, with where the pointer was.
  std::vector<PointerEvents::Event> touches(const std::string& node) {
    std::vector<PointerEvents::Event> out;
    for (auto& e : h.events())
      if (e.node == node && (e.kind == "down" || e.kind == "drag" || e.kind == "up"))
        out.push_back(e);
    return out;
  }
};

void expect_near(Vec3 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

TEST_F(ScriptRunnerTest, TapByPathPointsAtTheCentreOfTheCollider) {
  ScriptOutcome o = h.run("tap Stage/Offset");
  EXPECT_TRUE(o.passed());
  auto t = touches("Offset");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].kind, "down");
  EXPECT_EQ(t[1].kind, "up");
  // Node at (3, 1); its collider's centre is offset by (0.5, 0.5) scaled by 2.
  expect_near(t[0].at, {4, 2}, "down");
  expect_near(t[1].at, {4, 2}, "up");
  EXPECT_EQ(o.frames, 3u);  // the first frame, then one for the press and one for the release
}

TEST_F(ScriptRunnerTest, TapByPointGoesToTheTopmostOfOverlappingColliders) {
  h.run("tap -2,2");
  EXPECT_EQ(touches("High").size(), 2u);
  EXPECT_TRUE(touches("Low").empty());
}

TEST_F(ScriptRunnerTest, DragMovesInEvenStepsAndReleasesToTheNodeItPressed) {
  ScriptOutcome o = h.run("drag Stage/Offset Far 4");
  EXPECT_TRUE(o.passed());
  auto t = touches("Offset");
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].kind, "down");
  expect_near(t[0].at, {4, 2}, "press");
  const Vec2 steps[] = {{3, 1}, {2, 0}, {1, -1}, {0, -2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t[1 + i].kind, "drag");
    expect_near(t[1 + i].at, steps[i], "drag step");
  }
  EXPECT_EQ(t[5].kind, "up");
  expect_near(t[5].at, {0, -2}, "release");
  EXPECT_TRUE(touches("Far").empty());
  EXPECT_EQ(o.frames, 1u + 1 + 4 + 1);
}

TEST_F(ScriptRunnerTest, PressThenReleaseElsewhereOrInPlace) {
  h.run("press High\nrelease Far\npress Far\nrelease");
  auto high = touches("High");
  ASSERT_EQ(high.size(), 2u);
  expect_near(high[1].at, {0, -2}, "released over Far");
  auto far = touches("Far");
  ASSERT_EQ(far.size(), 2u);
  expect_near(far[1].at, {0, -2}, "released where it was pressed");
}

TEST_F(ScriptRunnerTest, MoveToANodeWithoutColliderUsesItsPosition) {
  ScriptOutcome o = h.run("move Stage/Plain\nexpect hover none\nmove High\nexpect hover High");
  EXPECT_TRUE(o.passed()) << h.report.str();
  h.run("move Stage/Plain");
  expect_near(h.world().pointer_world(), {-1, -1}, "pointer");
}

TEST_F(ScriptRunnerTest, TimeCommandsStepWholeFramesAfterAFirstFrame) {
  // "started" is there before the first line: the run begins with one frame.
  ScriptOutcome o = h.run("expect log started\nwait 0.5\nwait 0.01\nwait 0\nframes 3\nback");
  EXPECT_TRUE(o.passed()) << h.report.str();
  EXPECT_EQ(o.frames, 1u + 30 + 1 + 0 + 3 + 1);
  auto* ticker = h.world().root().find("Clock")->get<Ticker>();
  EXPECT_EQ(ticker->updates, 36);
  EXPECT_NEAR(h.world().time(), 36.0 / 60.0, 1e-4);
  EXPECT_EQ(h.session->log().count("back"), 1u);
}

TEST_F(ScriptRunnerTest, EachExpectationHoldsOrSaysWhatWasFound) {
  struct Case {
    const char* line;
    const char* report;  // "" when it holds
  };
  const Case cases[] = {
      {"expect active Stage/Offset", ""},
      {"expect active Off/Child",
       "expected \"Off/Child\" active, found it inactive (\"Off\" is off)"},
      {"expect active Off",
       "expected \"Off\" active, found it inactive (its own active flag is off)"},
      {"expect active Stage/Nope",
       "expected \"Stage/Nope\" active, found no node \"Nope\" under "
       "\"Stage\""},
      {"expect inactive Off/Child", ""},
      {"expect inactive Stage", "expected \"Stage\" inactive, found it active"},
      {"expect inactive Nope",
       "expected \"Nope\" inactive, found no node \"Nope\" at the top of the scene"},
      {"expect exists Off/Child", ""},
      {"expect missing Off/Gone", ""},
      {"expect missing Off/Child", "expected no node at \"Off/Child\", found one, inactive"},
      {"expect text Label \"Hello world\"", ""},
      {"expect text Label hello", "expected \"Label\" to show \"hello\", found \"Hello world\""},
      {"expect text Stage x", "expected \"Stage\" to show \"x\", found no text field on it"},
      {"expect position Stage/Offset 3,1", ""},
      {"expect position Stage/Offset 3.2,1 0.25", ""},
      {"expect position Stage/Offset 3.2,1",
       "expected \"Stage/Offset\" at (3.2, 1) within 0.01, found (3, 1)"},
      {"expect position Stage/Offset 3,1,0",
       "expected \"Stage/Offset\" at (3, 1, 0) within 0.01, found (3, 1, 0.5)"},
      {"expect local-position Stage/Offset 1,0", ""},
      {"expect local-position Stage/Offset 3,1",
       "expected \"Stage/Offset\" at local (3, 1) within 0.01, found (1, 0)"},
      {"expect log started", ""},
      {"expect log-contains tart", ""},
      {"expect log nope",
       "expected log line \"nope\", found no such line; the only line: "
       "\"started\""},
      {"expect no-log nope", ""},
      {"expect no-log started", "expected no log line \"started\", found it logged once"},
      {"expect sound click",
       "expected the sound \"click\" started, found no such sound; no sound has started"},
      {"expect hover none", ""},
      {"expect hover Low", "expected the pointer over \"Low\", found it over no collider"},
  };
  for (const Case& c : cases) {
    ScriptHarness fresh;
    fresh.load(kScene);
    ScriptOutcome o = fresh.run(std::string("# line one\n") + c.line);
    EXPECT_EQ(o.expectations, 1) << c.line;
    if (*c.report) {
      EXPECT_EQ(o.failed, 1) << c.line;
      EXPECT_EQ(fresh.report.str(), std::string("test.lodge:2: ") + c.report + "\n") << c.line;
    } else {
      EXPECT_TRUE(o.passed()) << c.line << ": " << fresh.report.str();
    }
  }
}

TEST_F(ScriptRunnerTest, LogAndSoundExpectationsReadOnInOrder) {
  ScriptOutcome o = h.run(
      "tap High\n"
      "tap Far\n"
      "tap High\n"
      "expect log \"up Far\"\n"
      "expect log \"up High\"\n"
      "expect log \"up High\"\n"
      "expect sound click\n"
      "expect sound click\n"
      "expect no-log \"up Low\"\n");
  EXPECT_EQ(o.expectations, 6);
  EXPECT_EQ(o.failed, 2);
  EXPECT_FALSE(o.stopped);  // failures do not end the run
  EXPECT_EQ(o.lines_run, 9);
  EXPECT_EQ(h.report.str(),
            "test.lodge:6: expected log line \"up High\", found it only before the one matched "
            "at test.lodge:5; the lines: \"started\", \"up High\", \"up Far\", \"up High\"\n"
            "test.lodge:8: expected the sound \"click\" started, found it only before the one "
            "matched at test.lodge:7; the only sound: \"click\"\n");
}

TEST_F(ScriptRunnerTest, LongLogsShowOnlyTheirLastLines) {
  h.run("tap High\ntap High\ntap High\ntap High\ntap Far");
  h.report.str("");
  h.run("expect log nope");
  EXPECT_NE(h.report.str().find("found no such line; the last 5 lines: \"up High\", \"up High\", "
                                "\"up High\", \"up High\", \"up Far\"\n"),
            std::string::npos)
      << h.report.str();
}

TEST_F(ScriptRunnerTest, ErrorsStopTheRunAtTheirLine) {
  struct Case {
    const char* script;
    int line;
    const char* error;
  };
  const Case cases[] = {
      {"expect active Stage\ntap Stage/Missing\nexpect active Nope", 2,
       "no node \"Missing\" under \"Stage\""},
      {"tap Off\nexpect active Nope", 1,
       "\"Off\" is inactive (its own active flag is off), so nothing can be pointed at there"},
      {"press High\npress Far\nexpect active Nope", 2,
       "the pointer is already pressed; release it first"},
      {"release\nexpect active Nope", 1, "the pointer is not pressed"},
      {"drag High Gone\nexpect active Nope", 1, "no node \"Gone\" at the top of the scene"},
  };
  for (const Case& c : cases) {
    ScriptHarness fresh;
    fresh.load(kScene);
    ScriptOutcome o = fresh.run(c.script);
    EXPECT_TRUE(o.stopped) << c.script;
    EXPECT_FALSE(o.passed()) << c.script;
    EXPECT_EQ(o.stopped_at, c.line) << c.script;
    EXPECT_EQ(o.lines_run, c.line) << c.script;  // the line after it never ran
    EXPECT_EQ(o.failed, 0) << c.script;
    EXPECT_EQ(fresh.report.str(),
              "test.lodge:" + std::to_string(c.line) + ": error: " + c.error + "\n")
        << c.script;
  }
  // A drag whose end cannot be found never presses.
  ScriptHarness fresh;
  fresh.load(kScene);
  fresh.run("drag High Gone");
  EXPECT_TRUE(fresh.world().shared<PointerEvents>().kinds_on("High").empty());
}

TEST(ScriptSummary, SaysHowTheRunWent) {
  Script s;
  s.file = "a.lodge";
  ScriptOutcome o;
  o.lines_run = 3, o.expectations = 2, o.frames = 1;
  EXPECT_EQ(summary(s, o), "a.lodge: passed, 2 expectations held (3 lines, 1 frame)");
  o.failed = 1;
  EXPECT_EQ(summary(s, o), "a.lodge: FAILED, 1 of 2 expectations did not hold (3 lines, 1 frame)");
  o.stopped = true, o.stopped_at = 3;
  EXPECT_EQ(summary(s, o),
            "a.lodge: STOPPED at line 3; 1 of 2 expectations before it failed (3 lines, 1 frame)");
}

}  // namespace
}  // namespace lodge::test
