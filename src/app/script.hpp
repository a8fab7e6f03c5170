#pragma once

// Scripts that play a scene like a player: one command a line, read whole before anything
// runs so that a typo on line 90 is reported before 89 lines of play.

#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.hpp"

namespace lodge {

class ScriptContext;

struct ScriptToken {
  std::string text;
  bool quoted = false;  // written as "...": never a command name, never a point
};

// One command line as written, split into its command and its arguments.
struct ScriptLine {
  std::string file;
  int number = 0;
  std::string command;  // "tap", "expect log"
  std::vector<ScriptToken> args;
  // "FILE:LINE", the start of every message about this line.
  std::string where() const { return file + ":" + std::to_string(number); }
};

// Where a pointer command points: a node by absolute path, or a point in world units.
struct ScriptTarget {
  std::string path;  // empty for a point
  Vec2 point;
  bool is_point() const { return path.empty(); }
  std::string describe() const;
};

// What a command does when its line runs.
using ScriptStep = std::function<void(ScriptContext&)>;

// A command's arguments, taken in order. The first one that does not fit is remembered with
// the command's usage; the taking functions then return nothing.
class ScriptArgs {
 public:
  ScriptArgs(const ScriptLine& line, std::string usage);

  const ScriptLine& line() const { return *line_; }
  bool more() const { return ok() && next_ < line_->args.size(); }
  const ScriptToken* peek() const { return more() ? &line_->args[next_] : nullptr; }

  // Any one argument, quoted or not.
  std::optional<std::string> text(const char* what);
  // A node path, absolute from the scene root.
  std::optional<std::string> path(const char* what);
  // A node path, or a point "x,y" (a quoted argument is always a path).
  std::optional<ScriptTarget> target(const char* what);
  // "x,y", or "x,y,z" when allowed (z is then 0 when left out).
  std::optional<Vec3> point(const char* what, bool allow_z = false);
  std::optional<double> number(const char* what, double min = std::numeric_limits<double>::lowest(),
                               double max = std::numeric_limits<double>::max());
  // A whole number from `min` to `max`.
  std::optional<long> count(const char* what, long min, long max);

  // Marks the line as wrong; `message` says what was wanted and what was there.
  void error(std::string message);
  bool ok() const { return error_.empty(); }
  const std::string& error_text() const { return error_; }
  std::size_t taken() const { return next_; }

 private:
  const ScriptToken* take(const char* what);
  const ScriptLine* line_;
  std::string usage_;
  std::size_t next_ = 0;
  std::string error_;
};

// Reads a command's arguments at parse time and returns what the line will do, or an empty
// step after calling `args.error`.
using ScriptParser = std::function<ScriptStep(ScriptArgs&)>;

struct ScriptCommand {
  std::string name;   // one word, or a family word and a second one: "expect log"
  std::string usage;  // "tap PATH|x,y", shown with argument errors
  ScriptParser parse;
  // The command draws the scene, which only the desktop program can: a script using it is
  // run by that program (see lodge_main).
  bool draws = false;
  // Expectations are the commands of the "expect" family; the run counts them.
  bool is_expectation() const { return name.rfind("expect ", 0) == 0; }
};

// The table of every command a script may use. Each part of the program adds its own
// commands with `add`; none edits another's.
class ScriptCommands {
 public:
  // A later command of the same name replaces the earlier one.
  void add(std::string name, std::string usage, ScriptParser parse, bool draws = false);
  const ScriptCommand* find(std::string_view name) const;
  // The two-word commands that begin with `word` ("expect" gives "expect log", ...).
  std::vector<const ScriptCommand*> family(std::string_view word) const;
  std::vector<const ScriptCommand*> all() const;

 private:
  std::map<std::string, ScriptCommand, std::less<>> by_name_;
};

struct Script {
  struct Entry {
    ScriptLine line;
    ScriptStep step;
    bool expectation = false;
  };
  std::string file;
  std::vector<Entry> entries;
  std::vector<std::string> errors;  // "FILE:LINE: error: ..." for every bad line
  bool draws = false;               // a line draws the scene (a command marked `draws`)
  bool ok() const { return errors.empty(); }
};

// Splits one line into arguments: spaces between them, "..." around a text with spaces (\" and
// \\ inside it), # to the end of the line a comment. An error leaves `error` set.
std::vector<ScriptToken> tokenize_script_line(std::string_view line, std::string& error);

// Parses every line, listing every error rather than stopping at the first.
Script parse_script(std::string_view text, const std::string& file, const ScriptCommands& commands);
// The same from a file; a file that cannot be read is one error.
Script load_script(const std::filesystem::path& file, const ScriptCommands& commands);

// "text" with quotes and backslashes escaped, as a script would write it.
std::string quote(std::string_view text);
// Short decimal form: 1.5, -2, 0.333.
std::string format_number(double value);
// (x, y), or (x, y, z) when asked.
std::string format_point(Vec3 p, bool with_z = false);

}  // namespace lodge
