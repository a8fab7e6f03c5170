#include "engine/scene_value.hpp"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace lodge {
namespace {

// The document as nlohmann's own tree, to compare value by value.
nlohmann::json as_json(const SceneValue& v) {
  switch (v.kind()) {
    case SceneValue::Kind::null:
      return nullptr;
    case SceneValue::Kind::boolean:
      return v.get<bool>();
    case SceneValue::Kind::integer:
      return v.get<std::int64_t>();
    case SceneValue::Kind::unsigned_integer:
      return v.get<std::uint64_t>();
    case SceneValue::Kind::floating:
      return v.get<double>();
    case SceneValue::Kind::string:
      return v.get<std::string>();
    case SceneValue::Kind::array: {
      nlohmann::json a = nlohmann::json::array();
      for (const SceneValue& e : v.items()) a.push_back(as_json(e));
      return a;
    }
    case SceneValue::Kind::object: {
      nlohmann::json o = nlohmann::json::object();
      for (const auto& [k, m] : v.members()) o[std::string(k)] = as_json(m);
      return o;
    }
  }
  return nullptr;
}

// The document reads a text exactly as nlohmann's parser does: the same texts are JSON, with
// the same values, though it reads them through its own text type and without indentation.
TEST(SceneDocument, ReadsWhatNlohmannReadsAndRefusesWhatItRefuses) {
  const std::string long_text(70000, 'x');  // past any room the lexer starts with
  const std::vector<std::string> texts = {
      R"({"b": 1, "a": [true, false, null], "c": {"z": "last", "z": "kept"}})",
      "{\n    \"name\": \"room\",\n\t\t\"position\": [1.5, -2, 0]\n}\n",
      "[\"" + long_text + "\", \"" + std::string(65, 'y') + "\"]",
      R"(["tab\t quote\" slash\\ \/ \u00e9 \ud83d\ude00 \u0000 end"])",
      R"([18446744073709551615, -9223372036854775808, 0, -0, 1e308, 2.5E-3, 123456789012])",
      "\xEF\xBB\xBF{\"bom\": 1}",
      "  \n  {\"after\": \"spaces\"}  \n",
      R"({"": "", "k": ""})",
      // Not JSON, each for its own reason.
      "",
      "   ",
      "{\"a\": 1,}",
      "[1\n  2]",
      "{\"name\": \"x\n    y\"}",
      R"(["\x"])",
      "[1e400]",
      "[18446744073709551616]",
      "{\"a\" 1}",
      "[tru e]",
      "[- 1]",
      "[\"never closed]",
      "  \xEF\xBB\xBF{}",
      "{} {}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    SceneDocument doc;
    SceneDocument::Failure failure;
    const bool read = doc.parse(text, failure);
    const bool accepted = nlohmann::json::accept(text);
    ASSERT_EQ(read, accepted) << failure.what;
    if (read) {
      EXPECT_EQ(as_json(doc.root()), nlohmann::json::parse(text));
    }
  }
}

// What the loader's bounds are checked against: the deepest value's containers, and the
// largest fraction (whole numbers are bounded where they are read).
TEST(SceneDocument, KeepsTheDeepestNestingAndTheLargestFraction) {
  struct Case {
    const char* text;
    std::size_t deepest;
    double largest;
  };
  for (const Case& c :
       {Case{"{}", 0, 0}, Case{"[1, 2000000000000]", 1, 0},
        Case{R"([[1.5, {"a": [-2.5e9]}], 0.25])", 4, 2.5e9}, Case{R"({"a": {"b": []}})", 2, 0}}) {
    SCOPED_TRACE(c.text);
    SceneDocument doc;
    SceneDocument::Failure failure;
    ASSERT_TRUE(doc.parse(c.text, failure)) << failure.what;
    EXPECT_EQ(doc.deepest(), c.deepest);
    EXPECT_EQ(doc.largest_fraction(), c.largest);
  }
}

// Members come out in key order with one per key, the last one written, as a map keeps them;
// objects past a handful of members take another path, so sizes straddle it and its merges.
TEST(SceneDocument, SortsMembersKeepingTheLastOfEqualKeys) {
  for (const int n : {5, 17, 33, 100, 1000}) {
    for (const int keys : {3, n}) {
      SCOPED_TRACE("members " + std::to_string(n) + ", keys " + std::to_string(keys));
      // Keys in a scrambled order (a step prime to the key count), values their positions.
      std::map<std::string, int> expected;
      std::string text = "{";
      for (int i = 0; i < n; ++i) {
        const std::string key = "k" + std::to_string((i * 7919 + n) % keys);
        text += (i ? ",\"" : "\"") + key + "\":" + std::to_string(i);
        expected[key] = i;
      }
      text += "}";
      SceneDocument doc;
      SceneDocument::Failure failure;
      ASSERT_TRUE(doc.parse(text, failure)) << failure.what;
      using Members = std::vector<std::pair<std::string, int>>;
      Members got;
      for (const auto& [k, v] : doc.root().members())
        got.emplace_back(std::string(k), static_cast<int>(v.get<std::int64_t>()));
      EXPECT_EQ(got, Members(expected.begin(), expected.end()));
    }
  }
}

TEST(SceneDocument, FindsMembersInSmallAndLargeObjects) {
  std::string big = "{";
  for (int i = 0; i < 40; ++i)
    big += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  big += "}";
  for (const std::string& text : {std::string(R"({"ab": 1, "b": 2, "a": 3, "abc": 4})"), big}) {
    SceneDocument doc;
    SceneDocument::Failure failure;
    ASSERT_TRUE(doc.parse(text, failure)) << failure.what;
    for (const auto& [k, v] : doc.root().members()) {
      const SceneValue* found = doc.root().find(k);
      ASSERT_NE(found, nullptr) << k;
      EXPECT_EQ(found, &v) << k;
    }
    EXPECT_EQ(doc.root().find("k"), nullptr);
    EXPECT_EQ(doc.root().find("zz"), nullptr);
    EXPECT_EQ(doc.root().find(""), nullptr);
  }
}

}  // namespace
}  // namespace lodge
