#include "app/button_commands.hpp"

#include "app/script_runner.hpp"

namespace lodge {

namespace {

// How far `expect opened` has read the opener's requests: each looks after its predecessor's.
struct OpenedCursor {
  std::size_t next = 0;
};

std::string requests_text(const RecordingOpener& opener) {
  const auto& r = opener.requests();
  if (r.empty()) return "no address asked for";
  std::string s = "the requests: ";
  for (std::size_t i = 0; i < r.size(); ++i)
    s += (i ? ", " : "") + quote(r[i].url) + (r[i].accepted ? "" : " (refused)");
  return s;
}

}  // namespace

void register_button_commands(ScriptCommands& c) {
  c.add("expect opened", "expect opened \"URL\"|none", [](ScriptArgs& a) -> ScriptStep {
    auto url = a.text("the web address, or none");
    if (!url) return {};
    return [url = *url](ScriptContext& ctx) {
      const RecordingOpener& opener = ctx.session().opener();
      OpenedCursor& cursor = ctx.state<OpenedCursor>();
      const auto& r = opener.requests();
      if (url == "none") {
        if (cursor.next < r.size())
          ctx.fail("no further address opened", "it asked for " + quote(r[cursor.next].url));
        cursor.next = r.size();
        return;
      }
      for (std::size_t i = cursor.next; i < r.size(); ++i) {
        if (r[i].url == url && r[i].accepted) {
          cursor.next = i + 1;
          return;
        }
      }
      ctx.fail(quote(url) + " opened", requests_text(opener));
    };
  });

  c.add("expect audio", "expect audio paused|playing", [](ScriptArgs& a) -> ScriptStep {
    auto v = a.text("paused or playing");
    if (!v) return {};
    if (*v != "paused" && *v != "playing") {
      a.error("expected paused or playing, found " + quote(*v));
      return {};
    }
    return [want = *v == "paused"](ScriptContext& ctx) {
      bool is = ctx.session().audio().paused();
      if (is != want)
        ctx.fail(want ? "all sound paused" : "sound playing", is ? "it paused" : "it playing");
    };
  });
}

}  // namespace lodge
