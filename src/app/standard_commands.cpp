#include "app/standard_commands.hpp"

#include <algorithm>
#include <cmath>

#include "app/script_runner.hpp"

namespace lodge {

namespace {

// Bounds that keep a mistyped number from running for hours.
constexpr long kMaxFrames = 10'000'000;
constexpr double kMaxSeconds = 100000;

// --- the pointer ---------------------------------------------------------------------------

bool pointer_free(ScriptContext& ctx) {
  if (!ctx.world().pointer_held()) return true;
  ctx.stop("the pointer is already pressed; release it first");
  return false;
}

void add_pointer_commands(ScriptCommands& c) {
  c.add("press", "press PATH|x,y", [](ScriptArgs& a) -> ScriptStep {
    auto t = a.target("the node or point to press");
    if (!t) return {};
    return [t = *t](ScriptContext& ctx) {
      if (!pointer_free(ctx)) return;
      auto p = ctx.locate(t);
      if (!p) return;
      ctx.world().pointer_down(ctx.to_screen(*p));
      ctx.frames(1);
    };
  });

  c.add("release", "release [PATH|x,y]", [](ScriptArgs& a) -> ScriptStep {
    std::optional<ScriptTarget> t;
    if (a.more()) {
      t = a.target("the node or point to release at");
      if (!t) return {};
    }
    return [t](ScriptContext& ctx) {
      if (!ctx.world().pointer_held()) return ctx.stop("the pointer is not pressed");
      Vec2 screen = ctx.world().pointer_screen();
      if (t) {
        auto p = ctx.locate(*t);
        if (!p) return;
        screen = ctx.to_screen(*p);
      }
      ctx.world().pointer_up(screen);
      ctx.frames(1);
    };
  });

  c.add("tap", "tap PATH|x,y", [](ScriptArgs& a) -> ScriptStep {
    auto t = a.target("the node or point to tap");
    if (!t) return {};
    return [t = *t](ScriptContext& ctx) {
      if (!pointer_free(ctx)) return;
      auto p = ctx.locate(t);
      if (!p) return;
      Vec2 screen = ctx.to_screen(*p);
      ctx.world().pointer_down(screen);
      ctx.frames(1);
      ctx.world().pointer_up(screen);
      ctx.frames(1);
    };
  });

  c.add("drag", "drag PATH|x,y PATH|x,y [FRAMES]", [](ScriptArgs& a) -> ScriptStep {
    auto from = a.target("the node or point the drag starts at");
    auto to = a.target("the node or point the drag ends at");
    long steps = 10;
    if (a.more()) steps = a.count("the number of frames", 1, kMaxFrames).value_or(0);
    if (!a.ok()) return {};
    return [from = *from, to = *to, steps](ScriptContext& ctx) {
      if (!pointer_free(ctx)) return;
      // Both ends are found before the drag begins: dragging an object moves it, and the
      // drop place must not move with it.
      auto start = ctx.locate(from);
      if (!start) return;
      auto end = ctx.locate(to);
      if (!end) return;
      ctx.world().pointer_down(ctx.to_screen(*start));
      ctx.frames(1);
      for (long i = 1; i <= steps; ++i) {
        // Through the camera every frame, so a camera that moves during the drag is followed.
        Vec3 w = lerp(*start, *end, static_cast<float>(i) / static_cast<float>(steps));
        ctx.world().pointer_move(ctx.to_screen(w));
        ctx.frames(1);
      }
      ctx.world().pointer_up(ctx.to_screen(*end));
      ctx.frames(1);
    };
  });

  c.add("move", "move PATH|x,y", [](ScriptArgs& a) -> ScriptStep {
    auto t = a.target("the node or point to move to");
    if (!t) return {};
    return [t = *t](ScriptContext& ctx) {
      auto p = ctx.locate(t);
      if (!p) return;
      ctx.world().pointer_move(ctx.to_screen(*p));
      ctx.frames(1);
    };
  });
}

// --- time and keys -------------------------------------------------------------------------

void add_time_commands(ScriptCommands& c) {
  c.add("wait", "wait SECONDS", [](ScriptArgs& a) -> ScriptStep {
    auto s = a.number("the seconds to wait", 0, kMaxSeconds);
    if (!s) return {};
    // The small slack keeps "wait 0.5" at 30 frames despite rounding in the product.
    auto n = static_cast<std::uint64_t>(std::ceil(*s * 60.0 - 1e-6));
    return [n](ScriptContext& ctx) { ctx.frames(n); };
  });

  c.add("frames", "frames N", [](ScriptArgs& a) -> ScriptStep {
    auto n = a.count("the number of frames", 0, kMaxFrames);
    if (!n) return {};
    return [n = static_cast<std::uint64_t>(*n)](ScriptContext& ctx) { ctx.frames(n); };
  });

  c.add("back", "back", [](ScriptArgs&) -> ScriptStep {
    return [](ScriptContext& ctx) {
      ctx.world().press_back();
      ctx.frames(1);
    };
  });
  c.add("key", "key LETTER", [](ScriptArgs& a) -> ScriptStep {
    auto k = a.text("the letter key");
    if (!k) return {};
    if (k->size() != 1 || (*k)[0] < 'a' || (*k)[0] > 'z') {
      a.error("expected one lower-case letter, found " + quote(*k));
      return {};
    }
    return [key = (*k)[0]](ScriptContext& ctx) {
      ctx.world().press_key(key);
      ctx.frames(1);
    };
  });
  c.add("hint", "hint", [](ScriptArgs&) -> ScriptStep {
    return [](ScriptContext& ctx) {
      ctx.world().press_key('h');
      ctx.frames(1);
    };
  });
}

// --- expectations on the log and the sounds ----------------------------------------------------

// How far the ordered expectations have read: each looks only after its predecessor's match.
struct LogCursor {
  std::size_t next = 0;
  std::string matched_at;  // FILE:LINE of the expectation that matched last
};
struct SoundCursor {
  std::size_t next = 0;
  std::string matched_at;
};

std::string quoted_list(const std::vector<std::string>& items, std::size_t last, const char* what,
                        const char* if_empty) {
  if (items.empty()) return if_empty;
  std::size_t from = items.size() > last ? items.size() - last : 0;
  std::string out = items.size() > last ? "the last " + std::to_string(last) + " " + what + "s: "
                    : items.size() == 1 ? std::string("the only ") + what + ": "
                                        : std::string("the ") + what + "s: ";
  for (std::size_t i = from; i < items.size(); ++i)
    out += (i == from ? "" : ", ") + quote(items[i]);
  return out;
}

std::vector<std::string> log_texts(const MemoryLog& log) {
  std::vector<std::string> out;
  for (auto& l : log.lines()) out.push_back(l.text);
  return out;
}

std::vector<std::string> sounds_started(const RecordingAudio& audio) {
  std::vector<std::string> out;
  for (auto& e : audio.events())
    if (e.kind == RecordingAudio::Event::play) out.push_back(e.sound);
  return out;
}

template <class Cursor, class Match>
void expect_in_order(ScriptContext& ctx, const std::vector<std::string>& items, Cursor& cursor,
                     const std::string& expected, const char* what, const char* if_empty,
                     Match match) {
  for (std::size_t i = cursor.next; i < items.size(); ++i) {
    if (match(items[i])) {
      cursor.next = i + 1;
      cursor.matched_at = ctx.line().where();
      return;
    }
  }
  bool earlier = false;
  for (std::size_t i = 0; i < cursor.next && i < items.size(); ++i)
    earlier = earlier || match(items[i]);
  std::string found = earlier ? "it only before the one matched at " + cursor.matched_at
                              : std::string("no such ") + what;
  ctx.fail(expected, found + "; " + quoted_list(items, 5, what, if_empty));
}

void add_record_expectations(ScriptCommands& c) {
  c.add("expect log", "expect log \"TEXT\"", [](ScriptArgs& a) -> ScriptStep {
    auto text = a.text("the log line");
    if (!text) return {};
    return [text = *text](ScriptContext& ctx) {
      expect_in_order(ctx, log_texts(ctx.session().log()), ctx.state<LogCursor>(),
                      "log line " + quote(text), "line", "the log is empty",
                      [&](const std::string& line) { return line == text; });
    };
  });

  c.add("expect log-contains", "expect log-contains \"PART\"", [](ScriptArgs& a) -> ScriptStep {
    auto part = a.text("a part of the log line");
    if (part && part->empty()) a.error("the part to look for is empty");
    if (!a.ok()) return {};
    return [part = *part](ScriptContext& ctx) {
      expect_in_order(ctx, log_texts(ctx.session().log()), ctx.state<LogCursor>(),
                      "a log line containing " + quote(part), "line", "the log is empty",
                      [&](const std::string& line) { return line.find(part) != line.npos; });
    };
  });

  c.add("expect no-log", "expect no-log \"TEXT\"", [](ScriptArgs& a) -> ScriptStep {
    auto text = a.text("the log line");
    if (!text) return {};
    return [text = *text](ScriptContext& ctx) {
      std::size_t n = ctx.session().log().count(text);
      if (n > 0)
        ctx.fail("no log line " + quote(text),
                 n == 1 ? "it logged once" : "it logged " + std::to_string(n) + " times");
    };
  });

  c.add("expect sound", "expect sound \"NAME\"", [](ScriptArgs& a) -> ScriptStep {
    auto name = a.text("the sound's name");
    if (!name) return {};
    return [name = *name](ScriptContext& ctx) {
      expect_in_order(ctx, sounds_started(ctx.session().audio()), ctx.state<SoundCursor>(),
                      "the sound " + quote(name) + " started", "sound", "no sound has started",
                      [&](const std::string& s) { return s == name; });
    };
  });
}

// --- expectations on nodes -------------------------------------------------------------------

void add_node_expectations(ScriptCommands& c) {
  c.add("expect active", "expect active PATH", [](ScriptArgs& a) -> ScriptStep {
    auto path = a.path("the node's path");
    if (!path) return {};
    return [path = *path](ScriptContext& ctx) {
      std::string expected = quote(path) + " active";
      Node* n = ctx.expect_node(path, expected);
      if (n && !n->active_in_hierarchy())
        ctx.fail(expected, "it inactive (" + inactive_reason(*n) + ")");
    };
  });

  c.add("expect inactive", "expect inactive PATH", [](ScriptArgs& a) -> ScriptStep {
    auto path = a.path("the node's path");
    if (!path) return {};
    return [path = *path](ScriptContext& ctx) {
      std::string expected = quote(path) + " inactive";
      Node* n = ctx.expect_node(path, expected);
      if (n && n->active_in_hierarchy()) ctx.fail(expected, "it active");
    };
  });

  c.add("expect exists", "expect exists PATH", [](ScriptArgs& a) -> ScriptStep {
    auto path = a.path("the node's path");
    if (!path) return {};
    return
        [path = *path](ScriptContext& ctx) { ctx.expect_node(path, "a node at " + quote(path)); };
  });

  c.add("expect missing", "expect missing PATH", [](ScriptArgs& a) -> ScriptStep {
    auto path = a.path("the node's path");
    if (!path) return {};
    return [path = *path](ScriptContext& ctx) {
      if (Node* n = ctx.find(path))
        ctx.fail("no node at " + quote(path),
                 std::string("one, ") + (n->active_in_hierarchy() ? "active" : "inactive"));
    };
  });

  c.add("expect text", "expect text PATH \"TEXT\"", [](ScriptArgs& a) -> ScriptStep {
    auto path = a.path("the node's path");
    auto text = a.text("the text it shows");
    if (!a.ok()) return {};
    return [path = *path, text = *text](ScriptContext& ctx) {
      std::string expected = quote(path) + " to show " + quote(text);
      Node* n = ctx.expect_node(path, expected);
      if (!n) return;
      if (!n->text())
        ctx.fail(expected, "no text field on it");
      else if (n->text()->text != text)
        ctx.fail(expected, quote(n->text()->text));
    };
  });

  auto position = [](bool local) {
    return [local](ScriptArgs& a) -> ScriptStep {
      auto path = a.path("the node's path");
      const ScriptToken* written = a.peek();
      auto want = a.point("the position", true);
      bool with_z = want && std::count(written->text.begin(), written->text.end(), ',') == 2;
      double tolerance = 0.01;
      if (a.more()) tolerance = a.number("the tolerance", 0).value_or(0);
      if (!a.ok()) return {};
      return [=, path = *path, want = *want](ScriptContext& ctx) {
        std::string expected = quote(path) + (local ? " at local " : " at ") +
                               format_point(want, with_z) + " within " + format_number(tolerance);
        Node* n = ctx.expect_node(path, expected);
        if (!n) return;
        Vec3 at = local ? n->local_position() : n->position();
        // A little slack for the float sums of a transform chain.
        double slack = tolerance + 1e-5;
        bool ok = std::fabs(at.x - want.x) <= slack && std::fabs(at.y - want.y) <= slack &&
                  (!with_z || std::fabs(at.z - want.z) <= slack);
        if (!ok) ctx.fail(expected, format_point(at, with_z));
      };
    };
  };
  c.add("expect position", "expect position PATH x,y[,z] [TOLERANCE]", position(false));
  c.add("expect local-position", "expect local-position PATH x,y[,z] [TOLERANCE]", position(true));

  c.add("expect hover", "expect hover PATH|none", [](ScriptArgs& a) -> ScriptStep {
    const ScriptToken* t = a.peek();
    bool none = t && !t->quoted && t->text == "none";
    auto path = a.path("the node under the pointer, or none");
    if (!path) return {};
    return [none, path = *path](ScriptContext& ctx) {
      Node* h = ctx.world().hovered_node();
      std::string found = h ? "it over " + quote(h->path()) : "it over no collider";
      if (none) {
        if (h) ctx.fail("the pointer over no collider", found);
        return;
      }
      std::string expected = "the pointer over " + quote(path);
      Node* n = ctx.expect_node(path, expected);
      if (n && n != h) ctx.fail(expected, found);
    };
  });
}

}  // namespace

void register_standard_commands(ScriptCommands& commands) {
  add_pointer_commands(commands);
  add_time_commands(commands);
  add_record_expectations(commands);
  add_node_expectations(commands);
}

}  // namespace lodge
