// The save record on top of the codec: every shared fixture, the writer's standard form, and
// saves that are valid streams but not a valid record.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/save_data.hpp"
#include "platform/nrbf/reader.hpp"
#include "platform/nrbf/writer.hpp"

namespace lodge {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const fs::path kSaveDir = fs::path(LODGE_FIXTURES_DIR) / "save-files";

Bytes read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  std::string s((std::istreambuf_iterator<char>(in)), {});
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

std::vector<std::string> fixture_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kSaveDir)) {
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> valid_fixture_names() {
  std::vector<std::string> names;
  for (const auto& n : fixture_names()) {
    if (n.rfind("bad-", 0) != 0) names.push_back(n);
  }
  return names;
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string s = info.param;
  std::replace(s.begin(), s.end(), '-', '_');
  return s;
}

SaveData busy_state() {
  SaveData s;
  for (int i : {0, 3, 17, 104}) s.hit_arr[i] = true;
  for (int i : {1, 7, 12, 64}) s.obj_eff_arr1[i] = true;
  for (int i : {7, 12, 33, 101, 104}) s.obj_arr[i] = true;
  for (int i : {0, 1, 2, 3, 50, 99}) s.seen_arr[i] = true;
  for (int i : {5, 88}) s.code_arr[i] = true;
  for (int i : {2, 104}) s.door_arr[i] = true;
  s.inv_arr = {0, 0, 0, 0, 7, 12, 33, 101, 104};
  return s;
}

// ---- every fixture ----

class SaveFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(SaveFixture, DecodesToExpectedOrRejects) {
  const Bytes bytes = read_bytes(kSaveDir / (GetParam() + ".txt"));
  const std::string expected = read_text(kSaveDir / (GetParam() + ".expected.json"));
  auto decoded = decode_save(bytes);
  if (nlohmann::json::parse(expected) == nlohmann::json{{"reject", true}}) {
    ASSERT_FALSE(decoded.ok()) << "accepted: " << save_to_json(decoded.value()).dump();
    EXPECT_FALSE(decoded.error().message.empty());
    return;
  }
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ(save_to_json(decoded.value()).dump(), expected);
}

INSTANTIATE_TEST_SUITE_P(AllFiles, SaveFixture, ::testing::ValuesIn(fixture_names()), test_name);

TEST(SaveFixtures, FolderHoldsBothKinds) {
  // Guards the table above against silently running on an empty or misplaced folder.
  const auto all = fixture_names();
  EXPECT_GE(all.size(), 30u);
  EXPECT_GE(valid_fixture_names().size(), 19u);
}

// ---- the standard form ----

class StandardForm : public ::testing::TestWithParam<std::string> {};

TEST_P(StandardForm, ReEncodingAnIndependentWriterFileGivesItsBytes) {
  const Bytes original = read_bytes(kSaveDir / (GetParam() + ".txt"));
  auto decoded = decode_save(original);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ(encode_save(decoded.value()), original);
}

INSTANTIATE_TEST_SUITE_P(IndependentWriter, StandardForm,
                         ::testing::Values("fresh", "object-7-collected", "busy",
                                           "arrays-length-40", "inventory-empty"),
                         test_name);

TEST(SaveEncode, DefaultStateIsTheFreshFile) {
  EXPECT_EQ(encode_save(SaveData{}), read_bytes(kSaveDir / "fresh.txt"));
}

TEST(SaveEncode, RoundTripsStates) {
  SaveData odd_lengths;
  odd_lengths.hit_arr.assign(1, true);
  odd_lengths.door_arr.clear();
  odd_lengths.seen_arr.assign(300, true);
  odd_lengths.inv_arr = {-1, 2147483647, -2147483647 - 1};
  SaveData empty_list;
  empty_list.inv_arr.clear();
  SaveData long_list;
  for (int i = 0; i < 1000; ++i) long_list.inv_arr.push_back(i * 7);

  for (const SaveData& s : {SaveData{}, busy_state(), odd_lengths, empty_list, long_list}) {
    auto decoded = decode_save(encode_save(s));
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(decoded.value(), s) << save_to_json(s).dump();
  }
}

TEST(SaveEncode, BackingStoreStartsAtFourAndDoubles) {
  struct Case {
    std::size_t items;
    int64_t capacity;
  };
  for (const Case c :
       {Case{0, 4}, {1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}, {257, 512}}) {
    SaveData s;
    s.inv_arr.assign(c.items, 3);
    auto graph = nrbf::read(encode_save(s));
    ASSERT_TRUE(graph.ok()) << graph.error().message;
    const nrbf::ArrayObject* store = graph.value().find(10)->as_array();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->size(), c.capacity) << c.items << " items";
    const auto free_entries = c.capacity - static_cast<int64_t>(c.items);
    if (free_entries > 0) {
      EXPECT_EQ(store->items.back(),
                (nrbf::ItemRun{nrbf::Null{}, static_cast<int32_t>(free_entries)}));
    }
  }
}

TEST(SaveEncode, SameStateSameBytes) {
  EXPECT_EQ(encode_save(busy_state()), encode_save(busy_state()));
}

// ---- valid streams that are not a valid record ----

// Writes a save the way encode_save does, with parts replaced to build records the decoder
// must refuse.
struct Variant {
  std::string root_class = "Global+SaveData";
  std::vector<std::string_view> members = {"hit_arr",  "obj_eff_arr1", "obj_arr", "seen_arr",
                                           "code_arr", "door_arr",     "inv_arr"};
  nrbf::PrimitiveType flag_type = nrbf::PrimitiveType::Boolean;
  bool flags_with_lower_bound = false;
  std::string list_class = "System.Collections.ArrayList";
  int32_t size = 4;
  int32_t store = 4;
  bool store_of_ints = false;  // int[] in place of object[]
  // Item i of the store; empty = Int32 i.
  std::function<void(nrbf::Writer&, int32_t)> item;
};

Bytes write_variant(const Variant& v) {
  using nrbf::TypeInfo;
  std::vector<TypeInfo> types(v.members.size(), TypeInfo::primitive_array(v.flag_type));
  types.back() = TypeInfo::system_class("System.Collections.ArrayList");
  nrbf::Writer w;
  w.header(1);
  w.library(2, "GameCode");
  w.class_with_members_and_types(1, v.root_class, v.members, types, 2);
  for (std::size_t i = 0; i + 1 < v.members.size(); ++i)
    w.member_reference(3 + static_cast<int32_t>(i));
  w.member_reference(9);
  for (int32_t id = 3; id < 3 + static_cast<int32_t>(v.members.size()) - 1; ++id) {
    if (v.flags_with_lower_bound) {
      const int32_t len[] = {105}, lb[] = {1};
      w.binary_array(id, nrbf::ArrayKind::SingleOffset, len, lb,
                     TypeInfo::of_primitive(v.flag_type));
    } else {
      w.array_single_primitive(id, v.flag_type, 105);
    }
    for (int k = 0; k < 105; ++k) w.value(nrbf::Primitive{v.flag_type, 0});
  }
  constexpr std::string_view kList[] = {"_items", "_size", "_version"};
  const TypeInfo list_types[] = {TypeInfo::of(nrbf::BinaryType::ObjectArray),
                                 TypeInfo::of_primitive(nrbf::PrimitiveType::Int32),
                                 TypeInfo::of_primitive(nrbf::PrimitiveType::Int32)};
  w.system_class_with_members_and_types(9, v.list_class, kList, list_types);
  w.member_reference(10);
  w.value(v.size);
  w.value(int32_t{0});
  if (v.store_of_ints) {
    w.array_single_primitive(10, nrbf::PrimitiveType::Int32, v.store);
    for (int32_t i = 0; i < v.store; ++i) w.value(i);
  } else {
    w.array_single_object(10, v.store);
    for (int32_t i = 0; i < v.store; ++i) {
      if (v.item) {
        v.item(w, i);
      } else {
        w.member_primitive_typed(nrbf::Primitive::int32(i));
      }
    }
  }
  w.message_end();
  return w.take();
}

TEST(SaveDecode, VariantBaselineIsAccepted) {
  // The refusals below differ from this accepted file in one part only.
  auto r = decode_save(write_variant({}));
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r.value().inv_arr, (std::vector<int>{0, 1, 2, 3}));
}

TEST(SaveDecode, RefusesRecordsOfTheWrongShape) {
  struct Case {
    const char* name;
    Variant v;
    const char* reason;
  };
  auto with = [](auto change) {
    Variant v;
    change(v);
    return v;
  };
  const Case cases[] = {
      {"other root class", with([](Variant& v) { v.root_class = "Global+Other"; }),
       "root object is not"},
      {"missing member", with([](Variant& v) { v.members.erase(v.members.begin() + 2); }),
       "\"obj_arr\" is missing"},
      {"unknown member", with([](Variant& v) { v.members[2] = "obj_arr2"; }),
       "unexpected member \"obj_arr2\""},
      {"member twice", with([](Variant& v) { v.members[2] = "hit_arr"; }), "appears twice"},
      {"flags of bytes", with([](Variant& v) { v.flag_type = nrbf::PrimitiveType::Byte; }),
       "\"hit_arr\" is not a zero-based array of Boolean"},
      {"flags from index 1", with([](Variant& v) { v.flags_with_lower_bound = true; }),
       "zero-based array of Boolean"},
      {"list of another class", with([](Variant& v) { v.list_class = "System.Collections.Stack"; }),
       "\"inv_arr\" is not a System.Collections.ArrayList"},
      {"size beyond store", with([](Variant& v) { v.size = 5; }), "_size 5 exceeds the 4"},
      {"negative size", with([](Variant& v) { v.size = -1; }), "_size is not a count"},
      {"store of ints", with([](Variant& v) { v.store_of_ints = true; }),
       "_items is not a zero-based array of objects"},
      {"null item", with([](Variant& v) {
         v.item = [](nrbf::Writer& w, int32_t i) {
           if (i == 2) {
             w.null();
           } else {
             w.member_primitive_typed(nrbf::Primitive::int32(i));
           }
         };
       }),
       "list item 2 is not a boxed 32-bit integer"},
      {"64-bit item", with([](Variant& v) {
         v.item = [](nrbf::Writer& w, int32_t) {
           w.member_primitive_typed({nrbf::PrimitiveType::Int64, 1});
         };
       }),
       "list item 0"},
      {"item is a reference to a string", with([](Variant& v) {
         v.item = [](nrbf::Writer& w, int32_t i) {
           if (i == 0) {
             w.object_string(50, "7");
           } else {
             w.member_reference(50);
           }
         };
       }),
       "list item 0"},
  };
  for (const Case& c : cases) {
    auto r = decode_save(write_variant(c.v));
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_NE(r.error().message.find(c.reason), std::string::npos)
        << c.name << ": " << r.error().message;
  }
}

TEST(SaveDecode, ItemsPastSizeAndSharedBoxesAreFine) {
  // The list shows only its first _size items; a boxed integer may be referenced twice.
  Variant v;
  v.size = 3;
  v.item = [](nrbf::Writer& w, int32_t i) {
    static constexpr std::string_view kValue[] = {"m_value"};
    static const nrbf::TypeInfo kInt[] = {nrbf::TypeInfo::of_primitive(nrbf::PrimitiveType::Int32)};
    if (i == 0) {
      w.system_class_with_members_and_types(60, "System.Int32", kValue, kInt);
      w.value(int32_t{11});
    } else if (i < 3) {
      w.member_reference(60);
    } else {
      w.object_string(61, "ignored");
    }
  };
  auto r = decode_save(write_variant(v));
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r.value().inv_arr, (std::vector<int>{11, 11, 11}));
}

// ---- hostile input ----

TEST(SaveHostile, EveryTruncationOfEveryValidFileIsRefused) {
  for (const std::string& name : valid_fixture_names()) {
    const Bytes whole = read_bytes(kSaveDir / (name + ".txt"));
    for (std::size_t len = 0; len < whole.size(); ++len) {
      const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(len));
      ASSERT_FALSE(decode_save(cut).ok()) << name << " cut to " << len << " bytes";
    }
  }
}

TEST(SaveHostile, FlippedBytesNeverCrashAndAcceptedResultsAreStable) {
  std::mt19937 rng(20261222);
  int accepted = 0;
  for (const std::string& name : valid_fixture_names()) {
    const Bytes original = read_bytes(kSaveDir / (name + ".txt"));
    std::uniform_int_distribution<std::size_t> where(0, original.size() - 1);
    std::uniform_int_distribution<int> what(0, 255);
    for (int round = 0; round < 300; ++round) {
      Bytes bytes = original;
      for (int flips = 1 + round % 3; flips > 0; --flips) {
        bytes[where(rng)] = static_cast<uint8_t>(what(rng));
      }
      auto decoded = decode_save(bytes);
      if (!decoded.ok()) {
        EXPECT_FALSE(decoded.error().message.empty());
        continue;
      }
      // Whatever a damaged file is read as, saving it again must give a file that reads back
      // the same.
      ++accepted;
      auto again = decode_save(encode_save(decoded.value()));
      ASSERT_TRUE(again.ok()) << name << ": " << again.error().message;
      EXPECT_EQ(again.value(), decoded.value()) << name;
    }
  }
  EXPECT_GT(accepted, 100) << "too few damaged files read as valid to test their re-save";
}

// ---- JSON form ----

TEST(SaveJson, RoundTripsAndChecksItsInput) {
  const SaveData busy = busy_state();
  auto back = save_from_json(save_to_json(busy));
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(back.value(), busy);

  auto no_lens = save_from_json(nlohmann::json::parse(
      R"({"hit_arr":[104],"obj_eff_arr1":[],"obj_arr":[],"seen_arr":[],"code_arr":[],"door_arr":[],"inv_arr":[]})"));
  ASSERT_TRUE(no_lens.ok()) << no_lens.error().message;
  EXPECT_EQ(no_lens.value().hit_arr.size(), kFlagCount);
  EXPECT_TRUE(no_lens.value().hit_arr[104]);

  auto refuse = [&](const char* change, const char* reason) {
    nlohmann::json j = save_to_json(busy);
    j.merge_patch(nlohmann::json::parse(change));
    auto r = save_from_json(j);
    ASSERT_FALSE(r.ok()) << change;
    EXPECT_NE(r.error().message.find(reason), std::string::npos) << r.error().message;
  };
  refuse(R"({"hit_arr":[105]})", "not an index below 105");
  refuse(R"({"hit_arr":[-1]})", "not an index");
  refuse(R"({"lens":{"hit_arr":3}})", "\"hit_arr\" holds 3,");
  refuse(R"({"obj_arr":"7"})", "\"obj_arr\" is not an array");
  refuse(R"({"inv_arr":[4294967296]})", "not a 32-bit integer");
  refuse(R"({"inv_arr":[1.5]})", "not a 32-bit integer");
  refuse(R"({"lens":{"seen_arr":100000000}})", "up to 65536");
  refuse(R"({"hitarr":[]})", "unknown key \"hitarr\"");
}

}  // namespace
}  // namespace lodge
