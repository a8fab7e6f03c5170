#include "app/capture_commands.hpp"

#include "app/script_runner.hpp"

namespace lodge {

namespace {

// Larger than any screen, and small enough that width times height stays a sane count.
constexpr long kMaxSide = 16384;

}  // namespace

void register_capture_commands(ScriptCommands& c) {
  c.add("capture next", "capture next WIDTH HEIGHT|none", [](ScriptArgs& a) -> ScriptStep {
    std::optional<StandInScreenshots::Size> size;
    if (const ScriptToken* t = a.peek(); t && !t->quoted && t->text == "none") {
      a.text("none");
    } else {
      auto w = a.count("the capture's width in pixels", 0, kMaxSide);
      auto h = a.count("the capture's height in pixels", 0, kMaxSide);
      if (!a.ok()) return {};
      size = StandInScreenshots::Size{static_cast<int>(*w), static_cast<int>(*h)};
    }
    return [size](ScriptContext& ctx) { ctx.session().screenshots().answer_next(size); };
  });

  c.add("expect captures", "expect captures waiting|taken N", [](ScriptArgs& a) -> ScriptStep {
    auto which = a.text("waiting or taken");
    if (which && *which != "waiting" && *which != "taken")
      a.error("expected waiting or taken, found " + quote(*which));
    auto n = a.count("how many captures", 0, 1'000'000);
    if (!a.ok()) return {};
    return [waiting = *which == "waiting", n = *n](ScriptContext& ctx) {
      const StandInScreenshots& shots = ctx.session().screenshots();
      const long is = waiting ? static_cast<long>(shots.waiting()) : shots.taken();
      if (is != n)
        ctx.fail(std::to_string(n) + (waiting ? " captures waiting" : " captures taken"),
                 std::to_string(is));
    };
  });
}

}  // namespace lodge
