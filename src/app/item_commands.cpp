#include "app/item_commands.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "app/progress_support.hpp"
#include "app/script_runner.hpp"
#include "game/content.hpp"
#include "game/global.hpp"
#include "items/box_add.hpp"

namespace lodge {

namespace {

constexpr long kMaxFrames = 10'000'000;
constexpr float kPitch = 1.21f;  // the strip's boxes stand this far apart
constexpr float kPlaceTolerance = 0.01f;

Node* strip_of(ScriptContext& ctx) {
  Global* g = global_of(ctx);
  if (!g) return nullptr;
  if (!g->Boxes) ctx.stop("Global.Boxes names no node, so there is no inventory strip");
  return g->Boxes.get();
}

Node* picture_of(Node& strip, int number) {
  for (Node* box : box_add::staying_boxes(strip))
    if (shown_by(*box) == number) return box->child(std::to_string(number));
  return nullptr;
}

// Where a press on the picture of object n lands, or a stop saying why there is none.
std::optional<Vec3> press_point(ScriptContext& ctx, int n) {
  Node* strip = strip_of(ctx);
  if (!strip) return std::nullopt;
  Node* pic = picture_of(*strip, n);
  if (!pic) {
    ctx.stop("no box of the strip shows object " + std::to_string(n));
    return std::nullopt;
  }
  if (!pic->active_in_hierarchy()) {
    ctx.stop("the box of object " + std::to_string(n) + " is not shown (" + inactive_reason(*pic) +
             ")");
    return std::nullopt;
  }
  if (BoxCollider* col = pic->collider()) {
    Rect r = col->world_rect();
    return Vec3{(r.min_x + r.max_x) * 0.5f, (r.min_y + r.max_y) * 0.5f, 0};
  }
  return pic->position();
}

}  // namespace

void register_item_commands(ScriptCommands& c) {
  c.add("drag-item", "drag-item N PATH|x,y [FRAMES]", [](ScriptArgs& a) -> ScriptStep {
    auto number = a.count("the object number", 0, content::kFlags - 1);
    auto to = a.target("the node or point to drop it on");
    long steps = 10;
    if (a.more()) steps = a.count("the number of frames", 1, kMaxFrames).value_or(0);
    if (!a.ok()) return {};
    return [n = static_cast<int>(*number), to = *to, steps](ScriptContext& ctx) {
      if (ctx.world().pointer_held())
        return ctx.stop("the pointer is already pressed; release it first");
      auto start = press_point(ctx, n);
      if (!start) return;
      const Vec3 from = *start;
      // The drop place is found before the drag: the dragged picture must not carry it along.
      auto dest = ctx.locate(to);
      if (!dest) return;
      ctx.world().pointer_down(ctx.to_screen(from));
      ctx.frames(1);
      for (long i = 1; i <= steps; ++i) {
        Vec3 w = lerp(from, *dest, static_cast<float>(i) / static_cast<float>(steps));
        ctx.world().pointer_move(ctx.to_screen(w));
        ctx.frames(1);
      }
      ctx.world().pointer_up(ctx.to_screen(*dest));
      ctx.frames(1);
    };
  });

  c.add("tap-item", "tap-item N", [](ScriptArgs& a) -> ScriptStep {
    auto number = a.count("the object number", 0, content::kFlags - 1);
    if (!number) return {};
    return [n = static_cast<int>(*number)](ScriptContext& ctx) {
      if (ctx.world().pointer_held())
        return ctx.stop("the pointer is already pressed; release it first");
      auto from = press_point(ctx, n);
      if (!from) return;
      Vec2 screen = ctx.to_screen(*from);
      ctx.world().pointer_down(screen);
      ctx.frames(1);
      ctx.world().pointer_up(screen);
      ctx.frames(1);
    };
  });

  c.add("expect strip", "expect strip N,N,...|empty", [](ScriptArgs& a) -> ScriptStep {
    auto list = read_numbers(a, "the objects the boxes show, oldest first");
    if (!list) return {};
    return [list = *list](ScriptContext& ctx) {
      Node* strip = strip_of(ctx);
      if (!strip) return;
      std::vector<Node*> boxes = box_add::staying_boxes(*strip);
      std::vector<int> shown;
      const Global* g = global_of(ctx);
      for (Node* b : boxes) shown.push_back(shown_by(*b, g ? set_aside_picture(*g) : nullptr));
      if (shown != list) {
        ctx.fail("the strip to show " + list_text(list), "it showing " + list_text(shown));
        return;
      }
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        const float want = -kPitch * static_cast<float>(boxes.size() - 1 - i);
        const float y = boxes[i]->local_position().y;
        if (std::fabs(y - want) > kPlaceTolerance ||
            std::fabs(boxes[i]->local_position().x) > kPlaceTolerance) {
          ctx.fail("the box of object " + std::to_string(shown[i]) + " at its place (0, " +
                       format_number(want) + ") in the strip",
                   "it at " + format_point(boxes[i]->local_position()));
          return;
        }
      }
    };
  });

  c.add("expect box", "expect box N pressable|locked|home|away", [](ScriptArgs& a) -> ScriptStep {
    auto number = a.count("the object number", 0, content::kFlags - 1);
    auto state = a.text("pressable, locked, home or away");
    if (!a.ok()) return {};
    const std::string st = *state;
    if (st != "pressable" && st != "locked" && st != "home" && st != "away") {
      a.error("expected pressable, locked, home or away, found " + quote(st));
      return {};
    }
    return [n = static_cast<int>(*number), st](ScriptContext& ctx) {
      Node* strip = strip_of(ctx);
      if (!strip) return;
      Node* pic = picture_of(*strip, n);
      std::string expected = "the box of object " + std::to_string(n) + " " + st;
      if (!pic) return ctx.fail(expected, "no box showing it");
      if (st == "home" || st == "away") {
        const Vec3 p = pic->local_position();
        const bool home = std::fabs(p.x) <= kPlaceTolerance && std::fabs(p.y) <= kPlaceTolerance;
        if (home != (st == "home"))
          ctx.fail(expected, "its picture at " + format_point(p, true) + " in its box");
        return;
      }
      BoxCollider* col = pic->collider();
      const bool pressable = col && col->enabled() && pic->active_in_hierarchy();
      if (pressable != (st == "pressable"))
        ctx.fail(expected, !col        ? "its picture has no collider"
                           : pressable ? "it pressable"
                                       : "it locked");
    };
  });
}

}  // namespace lodge
