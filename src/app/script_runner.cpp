#include "app/script_runner.hpp"

#include <ostream>

namespace lodge {

ScriptContext::ScriptContext(HeadlessSession& session, std::ostream& report, ScriptOutcome& outcome)
    : session_(&session), report_(&report), outcome_(&outcome) {}

void ScriptContext::frames(std::uint64_t n) {
  for (std::uint64_t i = 0; i < n; ++i) session_->step();
  outcome_->frames += n;
}

Node* ScriptContext::expect_node(const std::string& path, std::string_view expected) {
  std::string why;
  Node* n = find(path, &why);
  if (!n) fail(expected, why);
  return n;
}

Node* ScriptContext::find(std::string_view path, std::string* why) const {
  // The same walk as Node::find, kept here so a miss can say where the path left the tree.
  Node* n = &session_->world().root();
  std::string reached;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    Node* next = part == ".." ? n->parent() : n->child(part);
    if (!next) {
      if (why) {
        if (part == "..")
          *why = "the path leads above the scene root";
        else if (reached.empty())
          *why = "no node " + quote(part) + " at the top of the scene";
        else
          *why = "no node " + quote(part) + " under " + quote(reached);
      }
      return nullptr;
    }
    n = next;
    reached = n->parent() ? n->path() : std::string();
  }
  return n;
}

std::optional<Vec3> ScriptContext::locate(const ScriptTarget& target) {
  if (target.is_point()) return Vec3{target.point.x, target.point.y, 0};
  std::string why;
  Node* n = find(target.path, &why);
  if (!n) {
    stop(why);
    return std::nullopt;
  }
  if (!n->active_in_hierarchy()) {
    stop(quote(target.path) + " is inactive (" + inactive_reason(*n) +
         "), so nothing can be pointed at there");
    return std::nullopt;
  }
  if (BoxCollider* c = n->collider()) {
    Rect r = c->world_rect();
    return Vec3{(r.min_x + r.max_x) * 0.5f, (r.min_y + r.max_y) * 0.5f, 0};
  }
  return n->position();
}

void ScriptContext::report(std::string message) {
  *report_ << message << '\n';
  outcome_->messages.push_back(std::move(message));
}

void ScriptContext::fail(std::string_view expected, std::string_view found) {
  line_failed_ = true;
  report(line_->where() + ": expected " + std::string(expected) + ", found " + std::string(found));
}

void ScriptContext::stop(std::string_view message) {
  if (outcome_->stopped) return;
  outcome_->stopped = true;
  outcome_->stopped_at = line_->number;
  report(line_->where() + ": error: " + std::string(message));
}

std::string inactive_reason(const Node& node) {
  if (!node.active_self()) return "its own active flag is off";
  for (const Node* p = node.parent(); p && p->parent(); p = p->parent())
    if (!p->active_self()) return quote(p->path()) + " is off";
  return "it is not in the scene";
}

ScriptOutcome ScriptRunner::run(const Script& script) {
  ScriptOutcome outcome;
  ScriptContext ctx(*session_, *report_, outcome);
  ctx.frames(1);
  for (const Script::Entry& e : script.entries) {
    ctx.line_ = &e.line;
    ctx.line_failed_ = false;
    e.step(ctx);
    ++outcome.lines_run;
    if (e.expectation) {
      ++outcome.expectations;
      if (ctx.line_failed_) ++outcome.failed;
    }
    if (outcome.stopped) break;
  }
  return outcome;
}

std::string summary(const Script& script, const ScriptOutcome& o) {
  auto plural = [](int n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
  };
  std::string counts =
      " (" + plural(o.lines_run, "line") + ", " + plural(static_cast<int>(o.frames), "frame") + ")";
  if (o.stopped)
    return script.file + ": STOPPED at line " + std::to_string(o.stopped_at) + "; " +
           std::to_string(o.failed) + " of " + plural(o.expectations, "expectation") +
           " before it failed" + counts;
  if (o.failed > 0)
    return script.file + ": FAILED, " + std::to_string(o.failed) + " of " +
           plural(o.expectations, "expectation") + " did not hold" + counts;
  return script.file + ": passed, " + plural(o.expectations, "expectation") + " held" + counts;
}

}  // namespace lodge
