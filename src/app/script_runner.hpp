#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/headless_session.hpp"
#include "app/script.hpp"
#include "engine/registry.hpp"

namespace lodge {

struct ScriptOutcome {
  int lines_run = 0;
  int expectations = 0;  // expectation lines run
  int failed = 0;        // expectation lines that did not hold
  bool stopped = false;  // an error ended the run before its last line
  int stopped_at = 0;    // that line's number
  std::uint64_t frames = 0;
  std::vector<std::string> messages;  // every failure and error, as reported
  bool passed() const { return failed == 0 && !stopped; }
};

// What a running line sees: the session, the clock, the pointer helpers, and the two ways a
// line goes wrong. `fail` is an expectation that does not hold: the run goes on, so one run
// lists every broken expectation. `stop` is an error after which the rest of the script would
// not mean anything (a tap on a node that is not there): the run ends at that line.
class ScriptContext {
 public:
  ScriptContext(HeadlessSession& session, std::ostream& report, ScriptOutcome& outcome);

  HeadlessSession& session() const { return *session_; }
  World& world() const { return session_->world(); }
  const ScriptLine& line() const { return *line_; }

  // Steps the world `n` frames of 1/60 s.
  void frames(std::uint64_t n);

  // The node at an absolute path from the scene root, active or not. When there is none,
  // `why` (if given) says how far the path led: `no node "Tilte" under "Canvas"`.
  Node* find(std::string_view path, std::string* why = nullptr) const;
  // The same for an expectation: a miss is the failure of `expected`, saying where the path
  // left the tree.
  Node* expect_node(const std::string& path, std::string_view expected);
  // Where a pointer command should point, in world units: the centre of the node's collider
  // box, or the node's position when it has no collider. A missing or inactive node stops the
  // script, since a player could not point at it either.
  std::optional<Vec3> locate(const ScriptTarget& target);
  Vec2 to_screen(Vec3 world) const { return session_->world().camera().world_to_screen(world); }

  // "FILE:LINE: expected <expected>, found <found>"; the run goes on.
  void fail(std::string_view expected, std::string_view found);
  // "FILE:LINE: error: <message>"; the run ends after this line.
  void stop(std::string_view message);
  bool stopped() const { return outcome_->stopped; }

  // State a family of commands keeps for the whole run (the log position that `expect log`
  // has reached, ...): one S per run, made on first use.
  template <class S>
  S& state() {
    auto& slot = state_[type_tag<S>()];
    if (!slot) slot = std::make_shared<S>();
    return *static_cast<S*>(slot.get());
  }

 private:
  friend class ScriptRunner;
  void report(std::string message);

  HeadlessSession* session_;
  std::ostream* report_;
  ScriptOutcome* outcome_;
  const ScriptLine* line_ = nullptr;
  bool line_failed_ = false;
  std::unordered_map<TypeTag, std::shared_ptr<void>> state_;
};

// Runs a parsed script on a session whose scene is loaded. The run begins with one frame, so
// every behaviour has started before the first line. Failures and errors are written to
// `report` as they happen.
class ScriptRunner {
 public:
  ScriptRunner(HeadlessSession& session, std::ostream& report)
      : session_(&session), report_(&report) {}
  ScriptOutcome run(const Script& script);

 private:
  HeadlessSession* session_;
  std::ostream* report_;
};

// One line on how the run went: "demo.lodge: passed, 12 expectations held (40 lines, 301
// frames)".
std::string summary(const Script& script, const ScriptOutcome& outcome);

// Why a node that exists is not active in the hierarchy: "its own active flag is off" or
// "\"Canvas/Room\" is off".
std::string inactive_reason(const Node& node);

}  // namespace lodge
