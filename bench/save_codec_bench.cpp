// The save file is rewritten after almost every player step, so encoding and decoding one
// state is measured whole, and then each half alone to see where the time goes.

#include <benchmark/benchmark.h>

#include "game/save_data.hpp"

namespace {

lodge::SaveData busy_state() {
  lodge::SaveData s;
  for (auto* flags :
       {&s.hit_arr, &s.obj_eff_arr1, &s.obj_arr, &s.seen_arr, &s.code_arr, &s.door_arr}) {
    for (std::size_t i = 0; i < flags->size(); i += 3) (*flags)[i] = true;
  }
  s.inv_arr = {0, 0, 0, 0, 7, 12, 33, 101, 104, 5, 6, 8, 9};
  return s;
}

void encode_decode(benchmark::State& state, const lodge::SaveData& data) {
  for (auto _ : state) {
    auto bytes = lodge::encode_save(data);
    auto back = lodge::decode_save(bytes);
    benchmark::DoNotOptimize(back);
  }
}

void encode_only(benchmark::State& state, const lodge::SaveData& data) {
  for (auto _ : state) {
    auto bytes = lodge::encode_save(data);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(lodge::encode_save(data).size());
}

void decode_only(benchmark::State& state, const lodge::SaveData& data) {
  const auto bytes = lodge::encode_save(data);
  for (auto _ : state) {
    auto back = lodge::decode_save(bytes);
    benchmark::DoNotOptimize(back);
  }
}

BENCHMARK_CAPTURE(encode_decode, fresh, lodge::SaveData{});
BENCHMARK_CAPTURE(encode_decode, busy, busy_state());
BENCHMARK_CAPTURE(encode_only, fresh, lodge::SaveData{});
BENCHMARK_CAPTURE(encode_only, busy, busy_state());
BENCHMARK_CAPTURE(decode_only, fresh, lodge::SaveData{});
BENCHMARK_CAPTURE(decode_only, busy, busy_state());

}  // namespace
