#include "app/screenshot_commands.hpp"

#include <memory>

#include "app/script_runner.hpp"
#include "backends/desktop/offscreen.hpp"

namespace lodge {

namespace {

// One canvas for the run, made at the first screenshot, so pictures are decoded once however
// many screenshots a script takes.
struct Shots {
  std::unique_ptr<OffscreenCanvas> canvas;
};

}  // namespace

void register_screenshot_commands(ScriptCommands& c) {
  c.add("screenshot", "screenshot FILE", [](ScriptArgs& a) -> ScriptStep {
    auto file = a.text("the PNG file to write");
    if (!file) return {};
    return [file = *file](ScriptContext& ctx) {
      World& world = ctx.world();
      auto& shots = ctx.state<Shots>();
      int w = world.camera().width, h = world.camera().height;
      if (!shots.canvas || shots.canvas->width() != w || shots.canvas->height() != h)
        shots.canvas = std::make_unique<OffscreenCanvas>(w, h, nullptr, &world.log());
      if (!shots.canvas->ok())
        return ctx.stop("screenshot: cannot draw off-screen: " + shots.canvas->error());
      shots.canvas->draw(world);
      auto img = shots.canvas->pixels();
      if (!img || !write_png(*img, file)) return ctx.stop("screenshot: cannot write " + file);
    };
  });
}

}  // namespace lodge
