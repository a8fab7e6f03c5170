#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "platform/nrbf/nrbf.hpp"

namespace lodge::nrbf {

struct ReadOptions {
  // Classes written without member types (ClassWithMembers, SystemClassWithMembers) carry
  // primitive member values bare, so only someone who knows the class can tell how many bytes
  // such a member takes. Return the member's primitive type, or nullopt when its value is a
  // record. Without a hint every member of such a class is read as a record.
  std::function<std::optional<PrimitiveType>(std::string_view class_name,
                                             std::string_view member_name)>
      untyped_member_primitive;
};

// Decodes one complete stream: the header, records in any order the format allows, and the
// closing MessageEnd with nothing after it. Any other input gives an Error naming the byte
// offset and the problem. Never throws of its own (no hostile stream makes it; only memory
// running out could, or a hint that throws), never reads past `bytes`, never allocates more than
// the remaining input could describe, and never recurses on nesting.
Result<Graph> read(std::span<const uint8_t> bytes, const ReadOptions& options = {});

}  // namespace lodge::nrbf
