// The MS-NRBF codec on its own: streams built with the writer (or by hand where the writer
// would not go wrong) read back into the expected graph, and malformed ones are refused.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/nrbf/reader.hpp"
#include "platform/nrbf/writer.hpp"

namespace lodge::nrbf {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::string_view kOne[] = {"v"};

const Object& object(const Graph& g, int32_t id) {
  const Object* o = g.find(id);
  EXPECT_NE(o, nullptr) << "no object " << id;
  static const Object kNone{};
  return o ? *o : kNone;
}

Result<Graph> read_ok(const Bytes& bytes, const ReadOptions& options = {}) {
  auto r = read(bytes, options);
  EXPECT_TRUE(r.ok()) << r.error().message;
  return r;
}

TEST(NrbfRead, ResolvesReferencesInBothDirectionsAndSharedMetadata) {
  // Root 5 refers forward to array 7; a second instance (ClassWithId) reuses the root's
  // metadata and refers back to the root itself.
  static const TypeInfo kTypes[] = {TypeInfo::of(BinaryType::Object),
                                    TypeInfo::of_primitive(PrimitiveType::Int32)};
  constexpr std::string_view kNames[] = {"next", "n"};
  Writer w;
  w.header(5);
  w.library(1, "Lib");
  w.class_with_members_and_types(5, "Node", kNames, kTypes, 1);
  w.member_reference(7);
  w.value(int32_t{-3});
  w.class_with_id(6, 5);
  w.member_reference(5);
  w.value(int32_t{42});
  w.array_single_object(7, 2);
  w.member_reference(6);
  w.null();
  w.message_end();

  auto r = read_ok(w.bytes());
  ASSERT_TRUE(r.ok());
  const Graph& g = r.value();
  EXPECT_EQ(g.root_id, 5);
  const ClassObject* root = object(g, 5).as_class();
  const ClassObject* second = object(g, 6).as_class();
  ASSERT_TRUE(root && second);
  EXPECT_EQ(root->info, second->info) << "ClassWithId must share, not copy, the metadata";
  EXPECT_EQ(object(g, 6).record, RecordType::ClassWithId);
  EXPECT_EQ(root->info->library_id, 1);
  EXPECT_EQ(*root->member("next"), Value(Ref{7}));
  EXPECT_EQ(*root->member("n"), Value(Primitive::int32(-3)));
  EXPECT_EQ(*second->member("next"), Value(Ref{5}));
  const ArrayObject* arr = object(g, 7).as_array();
  ASSERT_TRUE(arr);
  EXPECT_EQ(arr->items, (std::vector<ItemRun>{{Ref{6}, 1}, {Null{}, 1}}));
}

TEST(NrbfRead, NullRecordsOfEveryKindBecomeOneRun) {
  Writer w;
  w.header(1);
  w.array_single_object(1, 300 + 3 + 5 + 1);
  w.nulls(300);  // ObjectNullMultiple
  w.null();
  w.nulls(2);  // ObjectNullMultiple256
  w.nulls(5);
  w.member_primitive_typed(Primitive::int32(9));
  w.message_end();
  auto r = read_ok(w.bytes());
  ASSERT_TRUE(r.ok());
  const ArrayObject* arr = object(r.value(), 1).as_array();
  ASSERT_TRUE(arr);
  EXPECT_EQ(arr->size(), 309);
  EXPECT_EQ(arr->items, (std::vector<ItemRun>{{Null{}, 308}, {Primitive::int32(9), 1}}));
}

TEST(NrbfRead, HugeNullRunCostsOneEntry) {
  Writer w;
  w.header(1);
  w.array_single_object(1, 0x7fffffff);
  w.nulls(0x7fffffff);
  w.message_end();
  auto r = read_ok(w.bytes());
  ASSERT_TRUE(r.ok());
  const ArrayObject* arr = object(r.value(), 1).as_array();
  ASSERT_TRUE(arr);
  EXPECT_EQ(arr->size(), 0x7fffffff);
  EXPECT_EQ(arr->items.size(), 1u);
}

TEST(NrbfRead, DeepInlineNestingNeedsNoNativeStack) {
  // 100000 arrays, each the only item of the one before: a recursive reader would overflow.
  constexpr int32_t kDepth = 100000;
  Writer w(kDepth * 10);
  w.header(1);
  for (int32_t id = 1; id <= kDepth; ++id) w.array_single_object(id, id == kDepth ? 0 : 1);
  w.message_end();
  auto r = read_ok(w.bytes());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().objects.size(), static_cast<std::size_t>(kDepth));
  EXPECT_EQ(object(r.value(), kDepth - 1).as_array()->items.front().value, Value(Ref{kDepth}));
}

TEST(NrbfRead, NestedHugeDeclarationsReserveLittle) {
  // Each level declares far more items (or members) than the stream holds and opens the next
  // level inline. Reserving for the declared count, even clamped to the bytes left, would sum
  // to gigabytes over the levels; the stream must simply be refused as truncated.
  constexpr int kLevels = 20000;
  Writer arrays(kLevels * 9 + 17);
  arrays.header(1);
  for (int32_t id = 1; id <= kLevels; ++id) arrays.array_single_object(id, 0x7fffffff);
  EXPECT_FALSE(read(arrays.bytes()).ok());

  std::vector<std::string> names(60000);
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::to_string(i);
  const std::vector<std::string_view> views(names.begin(), names.end());
  Writer classes;
  classes.header(1);
  classes.system_class_with_members(1, "Wide", views);
  for (int32_t id = 2; id <= kLevels; ++id) classes.class_with_id(id, 1);
  EXPECT_FALSE(read(classes.bytes()).ok());

  // The same shape made valid: memory held follows the items present, not those declared.
  Writer valid;
  valid.header(1);
  for (int32_t id = 1; id <= 100; ++id) {
    valid.array_single_object(id, 100000);
    if (id == 100) valid.nulls(100000);
  }
  for (int32_t id = 1; id < 100; ++id) valid.nulls(99999);
  valid.message_end();
  auto r = read_ok(valid.bytes());
  ASSERT_TRUE(r.ok());
  for (const Object& o : r.value().objects) EXPECT_LE(o.as_array()->items.capacity(), 16u);
}

TEST(NrbfRead, ArrayRecordKinds) {
  static const TypeInfo kInt = TypeInfo::of_primitive(PrimitiveType::Int32);
  const int32_t dims[] = {2, 3};
  const int32_t bounds[] = {-1, 10};
  const int32_t one[] = {2};
  Writer w;
  w.header(1);
  w.array_single_string(1, 4);
  w.object_string(2, "a");
  w.member_reference(2);
  w.null();
  w.library(9, "Elsewhere");  // allowed in front of any member value record
  w.object_string(3, "b");
  w.binary_array(4, ArrayKind::RectangularOffset, dims, bounds, kInt);
  for (int32_t i = 0; i < 6; ++i) w.value(i * 10);
  w.binary_array(5, ArrayKind::Jagged, one, {}, TypeInfo::primitive_array(PrimitiveType::Byte));
  w.array_single_primitive(6, PrimitiveType::Byte, 1);
  w.value(Primitive{PrimitiveType::Byte, 0xff});
  w.null();
  w.message_end();

  auto r = read_ok(w.bytes());
  ASSERT_TRUE(r.ok());
  const Graph& g = r.value();
  const ArrayObject* strings = object(g, 1).as_array();
  ASSERT_TRUE(strings);
  EXPECT_EQ(strings->item_type.type, BinaryType::String);
  EXPECT_EQ(strings->items,
            (std::vector<ItemRun>{{Ref{2}, 1}, {Ref{2}, 1}, {Null{}, 1}, {Ref{3}, 1}}));
  EXPECT_EQ(object(g, 3).as_string()->value, "b");
  ASSERT_NE(g.library(9), nullptr);

  const ArrayObject* rect = object(g, 4).as_array();
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->lengths, (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(rect->lower_bounds, (std::vector<int32_t>{-1, 10}));
  EXPECT_FALSE(rect->single_zero_based());
  ASSERT_EQ(rect->primitive_count(), 6u);
  EXPECT_EQ(rect->primitive(5).as_int32(), 50);

  const ArrayObject* jagged = object(g, 5).as_array();
  ASSERT_TRUE(jagged);
  EXPECT_EQ(jagged->item_type, TypeInfo::primitive_array(PrimitiveType::Byte));
  EXPECT_EQ(jagged->items, (std::vector<ItemRun>{{Ref{6}, 1}, {Null{}, 1}}));
  EXPECT_EQ(object(g, 6).as_array()->primitive(0).bits, 0xffu);
}

struct PrimitiveCase {
  const char* name;
  Primitive value;
  Bytes bytes;  // the bare value as the stream carries it
};

class NrbfPrimitive : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(NrbfPrimitive, RoundTripsThroughMemberPrimitiveTyped) {
  const PrimitiveCase& c = GetParam();
  Writer w;
  w.header(1);
  w.array_single_object(1, 1);
  w.member_primitive_typed(c.value);
  w.message_end();
  const Bytes& out = w.bytes();
  // header 17, ArraySingleObject 9, then 0x08, the type byte and the value
  ASSERT_GE(out.size(), 28 + c.bytes.size());
  EXPECT_EQ(Bytes(out.begin() + 28, out.begin() + 28 + static_cast<long>(c.bytes.size())), c.bytes);
  auto r = read_ok(out);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(object(r.value(), 1).as_array()->items.front().value, Value(c.value));
}

TEST_P(NrbfPrimitive, RoundTripsAsBulkArrayItem) {
  const PrimitiveCase& c = GetParam();
  Writer w;
  w.header(1);
  w.array_single_primitive(1, c.value.type, 2);
  w.value(c.value);
  w.value(c.value);
  w.message_end();
  auto r = read_ok(w.bytes());
  ASSERT_TRUE(r.ok());
  const ArrayObject* arr = object(r.value(), 1).as_array();
  ASSERT_TRUE(arr);
  ASSERT_EQ(arr->primitive_count(), 2u);
  EXPECT_EQ(arr->primitive(1), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Types, NrbfPrimitive,
    ::testing::Values(
        PrimitiveCase{"Boolean", Primitive::boolean(true), {1}},
        PrimitiveCase{"Byte", {PrimitiveType::Byte, 200}, {200}},
        PrimitiveCase{"SByte", {PrimitiveType::SByte, static_cast<uint64_t>(-2)}, {0xfe}},
        PrimitiveCase{"Int16", {PrimitiveType::Int16, static_cast<uint64_t>(-2)}, {0xfe, 0xff}},
        PrimitiveCase{"UInt16", {PrimitiveType::UInt16, 0xfffe}, {0xfe, 0xff}},
        PrimitiveCase{"Int32", Primitive::int32(-2), {0xfe, 0xff, 0xff, 0xff}},
        PrimitiveCase{"UInt32", {PrimitiveType::UInt32, 0xfffffffe}, {0xfe, 0xff, 0xff, 0xff}},
        PrimitiveCase{
            "Int64", {PrimitiveType::Int64, 0x0102030405060708}, {8, 7, 6, 5, 4, 3, 2, 1}},
        PrimitiveCase{
            "Double", {PrimitiveType::Double, 0x3ff0000000000000}, {0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        PrimitiveCase{"Single", {PrimitiveType::Single, 0x3f800000}, {0, 0, 0x80, 0x3f}},
        PrimitiveCase{
            "TimeSpan", {PrimitiveType::TimeSpan, static_cast<uint64_t>(-1)}, Bytes(8, 0xff)},
        PrimitiveCase{"DateTime", {PrimitiveType::DateTime, 1}, {1, 0, 0, 0, 0, 0, 0, 0}},
        PrimitiveCase{"CharAscii", {PrimitiveType::Char, 'A'}, {'A'}},
        PrimitiveCase{"CharTwoBytes", {PrimitiveType::Char, 0xe9}, {0xc3, 0xa9}},
        PrimitiveCase{"CharThreeBytes", {PrimitiveType::Char, 0x20ac}, {0xe2, 0x82, 0xac}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(NrbfRead, DecimalIsKeptAsItsText) {
  Writer w;
  w.header(1);
  w.array_single_primitive(1, PrimitiveType::Decimal, 2);
  w.decimal("1.5");
  w.decimal("-0.25");
  w.message_end();
  auto r = read_ok(w.bytes());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(object(r.value(), 1).as_array()->decimals, (std::vector<std::string>{"1.5", "-0.25"}));
}

TEST(NrbfRead, UntypedMembersAreRecordsUnlessTheHintNamesAPrimitive) {
  constexpr std::string_view kNames[] = {"count", "other"};
  Writer w;
  w.header(1);
  w.system_class_with_members(1, "Box", kNames);
  w.value(int32_t{7});  // bare: only the hint can tell
  w.member_primitive_typed(Primitive::int32(8));
  w.message_end();

  ReadOptions hinted;
  hinted.untyped_member_primitive = [](std::string_view cls, std::string_view member) {
    return cls == "Box" && member == "count" ? std::optional(PrimitiveType::Int32) : std::nullopt;
  };
  auto r = read_ok(w.bytes(), hinted);
  ASSERT_TRUE(r.ok());
  const ClassObject* box = object(r.value(), 1).as_class();
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->info->has_member_types);
  EXPECT_EQ(*box->member("count"), Value(Primitive::int32(7)));
  EXPECT_EQ(*box->member("other"), Value(Primitive::int32(8)));

  // Without the hint the bare 07 reads as a record type, and 07 00 00 00 ... is no BinaryArray.
  EXPECT_FALSE(read(w.bytes()).ok());
}

TEST(NrbfRead, LengthPrefixesOfSeveralBytes) {
  for (std::size_t len : {127u, 128u, 16383u, 16384u, 70000u}) {
    const std::string text(len, 'x');
    Writer w;
    w.header(1);
    w.object_string(1, text);
    w.message_end();
    const std::size_t prefix = len < 128 ? 1 : len < 16384 ? 2 : 3;
    EXPECT_EQ(w.bytes().size(), 17 + 5 + prefix + len + 1) << len;
    auto r = read_ok(w.bytes());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(object(r.value(), 1).as_string()->value, text);
  }
}

TEST(NrbfWrite, NullRunsTakeTheShortestRecord) {
  auto nulls = [](int32_t n) {
    Writer w;
    w.nulls(n);
    return w.take();
  };
  EXPECT_EQ(nulls(1), (Bytes{0x0a}));
  EXPECT_EQ(nulls(2), (Bytes{0x0d, 2}));
  EXPECT_EQ(nulls(255), (Bytes{0x0d, 255}));
  EXPECT_EQ(nulls(256), (Bytes{0x0e, 0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(nulls(0), Bytes{});
}

// ---- refusals ----

Bytes header_bytes(int32_t root = 1) {
  Writer w;
  w.header(root);
  return w.take();
}

Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct BadCase {
  const char* name;
  Bytes bytes;
  const char* reason;  // a part of the message
};

class NrbfReject : public ::testing::TestWithParam<BadCase> {};

TEST_P(NrbfReject, SaysWhy) {
  auto r = read(GetParam().bytes);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find(GetParam().reason), std::string::npos) << r.error().message;
}

Bytes stream(void (*body)(Writer&), int32_t root = 1) {
  Writer w;
  w.header(root);
  body(w);
  return w.take();
}

INSTANTIATE_TEST_SUITE_P(
    Streams, NrbfReject,
    ::testing::Values(
        BadCase{"Empty", {}, "ends inside SerializationHeader"},
        BadCase{"NotAHeader", cat({5}, Bytes(16, 0)), "not SerializationHeader"},
        BadCase{"Version",
                {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 2, 0, 0, 0, 0, 0, 0, 0, 11},
                "version 2.0"},
        BadCase{"NoMessageEnd", stream([](Writer& w) { w.array_single_object(1, 0); }),
                "ends inside"},
        BadCase{"TrailingBytes",
                cat(stream([](Writer& w) {
                      w.array_single_object(1, 0);
                      w.message_end();
                    }),
                    {0}),
                "follow MessageEnd"},
        BadCase{"UnknownRecord", cat(header_bytes(), {0x20}), "unknown record type 32"},
        BadCase{"MethodCall", cat(header_bytes(), {21}), "not supported"},
        BadCase{"ValueAtTopLevel", cat(header_bytes(), {9, 1, 0, 0, 0}), "cannot stand outside"},
        BadCase{"HugePrimitiveArray", stream([](Writer& w) {
                  w.array_single_primitive(1, PrimitiveType::Int32, 0x7fffffff);
                  w.value(int32_t{0});
                  w.message_end();
                }),
                "declares 2147483647 items"},
        BadCase{"HugeMemberCount",
                cat(header_bytes(), {4, 1, 0, 0, 0, 1, 'C', 0xff, 0xff, 0xff, 0x7f, 0}),
                "declares 2147483647 members"},
        BadCase{"NegativeLength", stream([](Writer& w) { w.array_single_object(1, -1); }),
                "negative"},
        BadCase{"TooManyItemsInAllDimensions", stream([](Writer& w) {
                  const int32_t dims[] = {65536, 65536};
                  w.binary_array(1, ArrayKind::Rectangular, dims, {},
                                 TypeInfo::of(BinaryType::Object));
                }),
                "more than 2^31-1 items"},
        BadCase{"RankZero", stream([](Writer& w) {
                  w.binary_array(1, ArrayKind::Rectangular, {}, {},
                                 TypeInfo::of(BinaryType::Object));
                }),
                "rank 0"},
        BadCase{"NullRunBeyondArray", stream([](Writer& w) {
                  w.array_single_object(1, 3);
                  w.nulls(4);
                  w.message_end();
                }),
                "4 nulls where 3 items remain"},
        BadCase{"NullRunInClass", stream([](Writer& w) {
                  w.system_class_with_members_and_types(
                      1, "C", kOne, std::vector{TypeInfo::of(BinaryType::Object)});
                  w.nulls(2);
                  w.message_end();
                }),
                "outside an array"},
        BadCase{"DuplicateId", stream([](Writer& w) {
                  w.array_single_object(1, 0);
                  w.array_single_object(1, 0);
                  w.message_end();
                }),
                "object id 1 defined twice"},
        BadCase{"UndefinedReference", stream([](Writer& w) {
                  w.array_single_object(1, 1);
                  w.member_reference(99);
                  w.message_end();
                }),
                "reference to id 99"},
        BadCase{"UndefinedRoot",
                stream(
                    [](Writer& w) {
                      w.array_single_object(1, 0);
                      w.message_end();
                    },
                    2),
                "root id 2"},
        BadCase{"ClassWithIdWithoutMetadata", stream([](Writer& w) {
                  w.class_with_id(2, 1);
                  w.message_end();
                }),
                "no class defined before it"},
        BadCase{"LibraryUsedBeforeDefined", stream([](Writer& w) {
                  w.class_with_members(1, "C", {}, 3);
                  w.library(3, "L");
                  w.message_end();
                }),
                "library id 3 is not defined"},
        BadCase{"LibraryTwice", stream([](Writer& w) {
                  w.library(3, "L");
                  w.library(3, "M");
                }),
                "library id 3 defined twice"},
        BadCase{"BooleanNotZeroOrOne", stream([](Writer& w) {
                  w.array_single_primitive(1, PrimitiveType::Boolean, 1);
                  w.value(Primitive{PrimitiveType::Byte, 2});
                  w.message_end();
                }),
                "neither 0 nor 1"},
        BadCase{"NoValueType",
                stream([](Writer& w) { w.array_single_primitive(1, PrimitiveType::String, 0); }),
                "is no value type"},
        BadCase{"LengthPrefixOverflow",
                cat(header_bytes(), {6, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x08}),
                "exceeds 2^31-1"},
        BadCase{"BadUtf8Char", stream([](Writer& w) {
                  w.array_single_primitive(1, PrimitiveType::Char, 1);
                  w.value(Primitive{PrimitiveType::Byte, 0xc3});
                  w.value(Primitive{PrimitiveType::Byte, 0x28});
                  w.message_end();
                }),
                "not valid UTF-8"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lodge::nrbf
