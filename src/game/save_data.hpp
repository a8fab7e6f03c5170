#pragma once

// The saved progress of a run and its file form: one MS-NRBF object graph whose root is the
// `Global+SaveData` record.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/nrbf/nrbf.hpp"

namespace lodge {

inline constexpr std::size_t kFlagCount = 105;

struct SaveData {
  std::vector<bool> hit_arr = std::vector<bool>(kFlagCount, false);
  std::vector<bool> obj_eff_arr1 = std::vector<bool>(kFlagCount, false);
  std::vector<bool> obj_arr = std::vector<bool>(kFlagCount, false);
  std::vector<bool> seen_arr = std::vector<bool>(kFlagCount, false);
  std::vector<bool> code_arr = std::vector<bool>(kFlagCount, false);
  std::vector<bool> door_arr = std::vector<bool>(kFlagCount, false);
  std::vector<int> inv_arr = {0, 0, 0, 0};

  friend bool operator==(const SaveData&, const SaveData&) = default;
};

// The file bytes in the standard form: root 1, library 2, the six flag arrays 3 to 8, the list
// 9 and its backing store 10, which holds 4 entries doubled until the items fit. Every length
// must fit a 32-bit signed integer.
std::vector<uint8_t> encode_save(const SaveData& data);

// Reads any valid stream of the record, in whatever layout the format allows, or says why the
// bytes are not one. Flag arrays keep the length the file gave them.
nrbf::Result<SaveData> decode_save(std::span<const uint8_t> bytes);

// The normalized form: each flag array as the ascending indices of its true entries, "lens"
// with each array's length, then "inv_arr". Members come in file order, so dump() gives the
// one-line form byte for byte.
nlohmann::ordered_json save_to_json(const SaveData& data);

// The inverse of save_to_json. "lens" may be left out (every array then has 105 entries);
// unknown keys, indices outside their array and items outside 32 bits are refused.
nrbf::Result<SaveData> save_from_json(const nlohmann::json& json);

}  // namespace lodge
