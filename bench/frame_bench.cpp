// The logic of one frame of the bundled game (the world's step, no drawing): idle in the first
// room, with the game as it ships and holding ten and a hundred times its content in waiting
// (the cost should stay flat), and at the walkthrough's busiest moment.

#include <benchmark/benchmark.h>

#include "bench_scenes.hpp"

namespace {

using namespace lodge;

constexpr const char* kToFirstRoom =
    "tap Title/Play_Page/NewGame\n"
    "tap Title/inst/Play\n"
    "frames 120\n"
    "expect active Bg1\n";

void BM_IdleFrameInTheFirstRoom(benchmark::State& state) {
  bench::Play play(static_cast<int>(state.range(0)));
  if (!play.ok || !play.run(kToFirstRoom)) return state.SkipWithError("the game does not play");
  World& w = play.world();
  for (auto _ : state) w.step();
  std::size_t nodes = 0;
  w.root().visit([&](Node&) { ++nodes; });
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["live_behaviours"] = static_cast<double>(w.live_behaviour_count());
}
BENCHMARK(BM_IdleFrameInTheFirstRoom)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The line of the walkthrough after which the most behaviours are live; the frames run on
// from there.
void BM_BusiestFrameOfTheWalkthrough(benchmark::State& state) {
  bench::Play probe;
  Script script = load_script(bench::bundled_game() / "walkthrough.lodge", probe.commands);
  if (!probe.ok || !script.ok()) return state.SkipWithError("the walkthrough does not parse");
  std::size_t busiest = 0, most = 0;
  Script watched = script;
  for (std::size_t i = 0; i < watched.entries.size(); ++i)
    watched.entries[i].step = [&, i, step = watched.entries[i].step](ScriptContext& ctx) {
      step(ctx);
      if (ctx.world().live_behaviour_count() > most)
        most = ctx.world().live_behaviour_count(), busiest = i + 1;
    };
  probe.run(watched);

  bench::Play play;
  Script part = script;
  part.entries.resize(busiest);
  play.run(part);
  World& w = play.world();
  for (auto _ : state) w.step();
  const ScriptLine& at = script.entries[busiest - 1].line;
  state.SetLabel(at.where() + " " + at.command);
  state.counters["live_behaviours"] = static_cast<double>(w.live_behaviour_count());
}
BENCHMARK(BM_BusiestFrameOfTheWalkthrough)->Unit(benchmark::kMicrosecond);

}  // namespace
