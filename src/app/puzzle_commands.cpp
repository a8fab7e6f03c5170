#include "app/puzzle_commands.hpp"

#include <algorithm>
#include <cmath>

#include "app/script_runner.hpp"
#include "items/property.hpp"

namespace lodge {

namespace {

// The way from one angle to another, in degrees, the short way round: 359 and 1 are 2 apart.
double angle_apart(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

// "Z" alone is a turn about z; "x,y,z" gives all three.
struct Angles {
  Vec3 degrees;
  bool all = false;
};

std::optional<Angles> read_angles(ScriptArgs& a) {
  const ScriptToken* t = a.peek();
  if (t && t->text.find(',') != std::string::npos) {
    auto p = a.point("the angles x,y,z", true);
    if (!p) return std::nullopt;
    return Angles{*p, true};
  }
  auto z = a.number("the turn about z in degrees");
  if (!z) return std::nullopt;
  return Angles{{0, 0, static_cast<float>(*z)}, false};
}

}  // namespace

void register_puzzle_commands(ScriptCommands& c) {
  c.add("expect property", "expect property PATH val|pro|pos N", [](ScriptArgs& a) -> ScriptStep {
    auto path = a.path("the piece's path");
    auto field = a.text("val, pro or pos");
    if (!a.ok()) return {};
    if (*field != "val" && *field != "pro" && *field != "pos") {
      a.error("expected val, pro or pos, found " + quote(*field));
      return {};
    }
    auto want = a.count("the value", -2147483647L, 2147483647L);
    if (!want) return {};
    return [path = *path, field = *field, want = *want](ScriptContext& ctx) {
      std::string expected = quote(path) + " with " + field + " " + std::to_string(want);
      Node* n = ctx.expect_node(path, expected);
      if (!n) return;
      const Property* rec = n->get<Property>();
      if (!rec) {
        ctx.fail(expected, "no Property record on it");
        return;
      }
      const int is = field == "val" ? rec->val : field == "pro" ? rec->pro : rec->pos;
      if (is != want) ctx.fail(expected, field + " " + std::to_string(is));
    };
  });

  c.add("expect rotation", "expect rotation PATH Z|x,y,z [TOLERANCE]",
        [](ScriptArgs& a) -> ScriptStep {
          auto path = a.path("the node's path");
          auto want = read_angles(a);
          double tolerance = 0.01;
          if (a.more()) tolerance = a.number("the tolerance in degrees", 0).value_or(0);
          if (!a.ok()) return {};
          return [=, path = *path, want = *want](ScriptContext& ctx) {
            std::string expected =
                quote(path) + " turned to " +
                (want.all ? format_point(want.degrees, true) : format_number(want.degrees.z)) +
                " degrees within " + format_number(tolerance);
            Node* n = ctx.expect_node(path, expected);
            if (!n) return;
            const Vec3 r = n->local_rotation();
            const double slack = tolerance + 1e-4;
            bool ok = angle_apart(r.z, want.degrees.z) <= slack;
            if (want.all)
              ok = ok && angle_apart(r.x, want.degrees.x) <= slack &&
                   angle_apart(r.y, want.degrees.y) <= slack;
            if (!ok) ctx.fail(expected, want.all ? format_point(r, true) : format_number(r.z));
          };
        });

  c.add("expect scale", "expect scale PATH x,y [TOLERANCE]", [](ScriptArgs& a) -> ScriptStep {
    auto path = a.path("the node's path");
    auto want = a.point("the local scale x,y");
    double tolerance = 0.01;
    if (a.more()) tolerance = a.number("the tolerance", 0).value_or(0);
    if (!a.ok()) return {};
    return [=, path = *path, want = *want](ScriptContext& ctx) {
      std::string expected = quote(path) + " at local scale " + format_point(want) + " within " +
                             format_number(tolerance);
      Node* n = ctx.expect_node(path, expected);
      if (!n) return;
      const Vec3 s = n->local_scale();
      const double slack = tolerance + 1e-5;
      if (std::fabs(s.x - want.x) > slack || std::fabs(s.y - want.y) > slack)
        ctx.fail(expected, format_point(s));
    };
  });
}

}  // namespace lodge
