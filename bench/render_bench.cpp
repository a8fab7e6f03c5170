// Drawing on SDL's software renderer, the slowest renderer the game may meet (no GPU, as
// under Xvfb or on CI): a busy synthetic view, and the full frame (logic and drawing) of the
// bundled game.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/behaviours.hpp"
#include "app/headless_session.hpp"
#include "app/play.hpp"
#include "app/screenshot_commands.hpp"
#include "app/script_commands.hpp"
#include "app/script_runner.hpp"
#include "backends/desktop/offscreen.hpp"
#include "engine/scene_loader.hpp"

namespace {

using namespace lodge;
namespace fs = std::filesystem;

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string at -O3.
std::string numbered(const char* prefix, int i) {
  std::string s(prefix);
  s += std::to_string(i);
  return s;
}

// Pictures with soft alpha edges, the costly kind to blend, and an opaque backdrop.
void write_pictures(const fs::path& dir) {
  for (int k = 0; k < 8; ++k) {
    Image img{96, 96, {}};
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x) {
        float d = std::hypot(static_cast<float>(x) - 47.5f, static_cast<float>(y) - 47.5f);
        auto a = static_cast<std::uint8_t>(std::clamp((47 - d) * 40, 0.0f, 255.0f));
        std::uint8_t px[4] = {static_cast<std::uint8_t>(30 * k), 120, 200, a};
        img.rgba.insert(img.rgba.end(), px, px + 4);
      }
    write_png(img, dir / numbered("p", k).append(".png"));
  }
  Image back{1280, 720, {}};
  for (int i = 0; i < 1280 * 720; ++i) {
    std::uint8_t px[4] = {90, static_cast<std::uint8_t>(i % 200), 70, 255};
    back.rgba.insert(back.rgba.end(), px, px + 4);
  }
  write_png(back, dir / "back.png");
}

struct BusyView {
  TempFolder dir{"lodge-render-bench"};
  MemoryLog log;
  BehaviourRegistry registry;
  std::unique_ptr<World> world;

  BusyView() {
    write_pictures(dir.path());
    world = std::make_unique<World>(log, registry);
    std::string pics = R"("back": "back.png")";
    for (int k = 0; k < 8; ++k)
      pics += ",\"" + numbered("p", k) + "\": \"" + numbered("p", k) + ".png\"";
    std::string json = R"({"resolution": [1280, 720], "pictures": {)" + pics +
                       R"(}, "root": {"children": [{"name": "Back", "sprite": "back"}]}})";
    auto r = load_scene_text(*world, json, "scene.json", dir.path());
    if (!r.ok()) throw std::runtime_error(r.problems[0].text());
    Random& rnd = world->random();
    for (int i = 0; i < 200; ++i) {
      Node& n = world->create_node(numbered("s", i));
      n.set_local_position({rnd.range(-6.0f, 6.0f), rnd.range(-3.3f, 3.3f), 0});
      // A tenth turned, as the pieces of a dial or a ring puzzle would be.
      if (i % 10 == 0) n.set_local_rotation({0, 0, rnd.range(0.0f, 360.0f)});
      Sprite& s = n.add_sprite();
      s.picture = world->assets().picture(numbered("p", i % 8));
      s.sorting_order = i % 10;
    }
    for (int i = 0; i < 20; ++i) {
      Node& n = world->create_node(numbered("t", i));
      n.set_local_position(
          {-5.0f + static_cast<float>(i % 4 * 3), -3.0f + static_cast<float>(i / 4) * 1.4f, 0});
      TextField& t = n.add_text();
      t.text = numbered("Score ", 1000 + i);
      t.size = 0.4f;
      t.sorting_order = 20;
    }
    world->step();
  }
};

void BM_Render1280x720_200Sprites20Texts(benchmark::State& state) {
  BusyView v;
  OffscreenCanvas canvas(1280, 720, nullptr, &v.log);
  canvas.draw(*v.world);  // pictures and texts decoded once, as in a running game
  for (auto _ : state) {
    canvas.draw(*v.world);
    benchmark::ClobberMemory();
  }
  state.counters["sprites"] = canvas.renderer().stats().sprites;
  state.counters["texts"] = canvas.renderer().stats().texts;
}
BENCHMARK(BM_Render1280x720_200Sprites20Texts)->Unit(benchmark::kMillisecond);

// The bundled game (the demo until it is there), one frame of logic then drawing, as the
// window's loop does, at the busiest moment of its walkthrough: the line after which the most
// sprites, texts and particles are drawn. The frames run on from there.
struct Walk {
  fs::path scene = default_play_scene(fs::path(__FILE__).parent_path().parent_path());
  std::unique_ptr<TempFolder> data;
  BehaviourRegistry registry;
  ScriptCommands commands;
  std::unique_ptr<HeadlessSession> session;
  Script script;

  ~Walk() { session.reset(); }
  Walk() {
    register_behaviours(registry);
    register_script_commands(commands);
    fs::path file = scene / "walkthrough.lodge";
    if (!fs::exists(file)) file = scene / "demo.lodge";
    script = load_script(file, commands);
  }
  World& start() {
    // A fresh save folder each time: the walkthrough starts from a new game.
    session.reset();
    data = std::make_unique<TempFolder>("lodge-frame-bench");
    HeadlessSession::Options o;
    o.data_dir = data->path();
    session = std::make_unique<HeadlessSession>(registry, o);
    session->load(scene);
    return session->world();
  }
  // Plays the first `lines` lines; all of them when `lines` is past the end.
  void play(std::size_t lines) {
    Script part = script;
    if (part.entries.size() > lines) part.entries.resize(lines);
    std::ostringstream quiet;
    ScriptRunner(*session, quiet).run(part);
  }
};

int drawn(const Renderer::Stats& s) {
  return s.sprites + s.texts + s.particles;
}

void BM_FullFrameBusiestViewOfTheGame(benchmark::State& state) {
  Walk walk;
  if (!walk.script.ok()) return state.SkipWithError("the walkthrough does not parse");
  World& first = walk.start();
  OffscreenCanvas probe(first.camera().width, first.camera().height, nullptr, &first.log());
  // Each line is followed by a look at what it shows.
  std::size_t busiest = 0;
  int most = -1;
  Script watched = walk.script;
  for (std::size_t i = 0; i < watched.entries.size(); ++i)
    watched.entries[i].step = [&, i, step = watched.entries[i].step](ScriptContext& ctx) {
      step(ctx);
      probe.draw(ctx.world());
      if (drawn(probe.renderer().stats()) > most)
        most = drawn(probe.renderer().stats()), busiest = i + 1;
    };
  std::ostringstream quiet;
  ScriptRunner(*walk.session, quiet).run(watched);

  World& w = walk.start();
  walk.play(busiest);
  OffscreenCanvas canvas(w.camera().width, w.camera().height, nullptr, &w.log());
  canvas.draw(w);
  for (auto _ : state) {
    w.step();
    canvas.draw(w);
    benchmark::ClobberMemory();
  }
  const ScriptLine& at = walk.script.entries[busiest - 1].line;
  state.SetLabel(at.where() + " " + at.command);
  state.counters["sprites"] = canvas.renderer().stats().sprites;
  state.counters["texts"] = canvas.renderer().stats().texts;
  state.counters["particles"] = canvas.renderer().stats().particles;
}
BENCHMARK(BM_FullFrameBusiestViewOfTheGame)->Unit(benchmark::kMillisecond);

// Drawing alone, view by view: every view the README's screenshots show, each drawn a few
// times where screenshots.lodge takes its picture. The frames timed are those of the costliest
// view; the counters say which view it was and what the cheapest and the costliest cost.
void BM_DrawTheCostliestViewOfTheGame(benchmark::State& state) {
  Walk walk;
  ScriptCommands with_shots = walk.commands;
  register_screenshot_commands(with_shots);
  const Script views = load_script(walk.scene / "screenshots.lodge", with_shots);
  if (!views.ok()) return state.SkipWithError("screenshots.lodge does not parse");
  World& first = walk.start();
  OffscreenCanvas probe(first.camera().width, first.camera().height, nullptr, &first.log());
  // The best of five rounds of ten draws: a shared machine only ever adds time.
  auto cost = [&probe](World& w) {
    probe.draw(w);  // the pictures decoded and the copies made, as they stay while shown
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
      auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < 10; ++i) probe.draw(w);
      best = std::min(
          best,
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
              10);
    }
    return best;
  };
  std::size_t costliest = 0;
  double most = -1, least = 1e9;
  Script watched = views;
  for (std::size_t i = 0; i < watched.entries.size(); ++i) {
    if (watched.entries[i].line.command != "screenshot") continue;
    watched.entries[i].step = [&, i](ScriptContext& ctx) {
      const double ms = cost(ctx.world());
      least = std::min(least, ms);
      if (ms > most) most = ms, costliest = i;
    };
  }
  std::ostringstream quiet;
  ScriptRunner(*walk.session, quiet).run(watched);

  World& w = walk.start();
  Script part = watched;
  part.entries.resize(costliest);
  ScriptRunner(*walk.session, quiet).run(part);
  OffscreenCanvas canvas(w.camera().width, w.camera().height, nullptr, &w.log());
  canvas.draw(w);
  for (auto _ : state) {
    canvas.draw(w);
    benchmark::ClobberMemory();
  }
  const ScriptLine& at = views.entries[costliest].line;
  state.SetLabel(at.where() + " " + (at.args.empty() ? "" : at.args[0].text));
  state.counters["costliest_ms"] = most;
  state.counters["cheapest_ms"] = least;
}
BENCHMARK(BM_DrawTheCostliestViewOfTheGame)->Unit(benchmark::kMillisecond);

}  // namespace
