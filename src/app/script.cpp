#include "app/script.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/scene_loader.hpp"
#include "engine/text_file.hpp"

namespace lodge {

std::string quote(std::string_view text) {
  std::string out = "\"";
  // A message quotes what a script or a scene holds; a token of megabytes is cut to a line.
  const std::string cut = cut_for_message(text, 300);
  for (char c : cut) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string format_number(double value) {
  if (value == 0) return "0";  // also for -0
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", value);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string format_point(Vec3 p, bool with_z) {
  // Appended piece by piece: "literal" + string trips a false -Wrestrict in GCC 12 at -O3.
  std::string out = "(";
  out += format_number(p.x);
  out += ", ";
  out += format_number(p.y);
  if (with_z) {
    out += ", ";
    out += format_number(p.z);
  }
  out += ')';
  return out;
}

std::string ScriptTarget::describe() const {
  return is_point() ? format_point({point.x, point.y, 0}) : quote(path);
}

// --- tokens ----------------------------------------------------------------------------------

std::vector<ScriptToken> tokenize_script_line(std::string_view line, std::string& error) {
  std::vector<ScriptToken> out;
  std::size_t i = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < line.size()) {
    if (space(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    ScriptToken t;
    if (line[i] == '"') {
      t.quoted = true;
      bool closed = false;
      for (++i; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          t.text += line[++i];
        } else if (c == '"') {
          closed = true;
          ++i;
          break;
        } else {
          t.text += c;
        }
      }
      if (!closed) {
        error = "a quoted text is not closed";
        return {};
      }
      if (i < line.size() && !space(line[i])) {
        error = "a space must follow the closing quote of " + quote(t.text);
        return {};
      }
    } else {
      while (i < line.size() && !space(line[i])) {
        if (line[i] == '"') {
          error = "a quote inside " + quote(std::string(t.text) + line[i]) +
                  "; put quotes around the whole text";
          return {};
        }
        t.text += line[i++];
      }
    }
    out.push_back(std::move(t));
  }
  return out;
}

// --- arguments -------------------------------------------------------------------------------

ScriptArgs::ScriptArgs(const ScriptLine& line, std::string usage)
    : line_(&line), usage_(std::move(usage)) {}

void ScriptArgs::error(std::string message) {
  if (!error_.empty()) return;
  error_ = line_->command + ": " + message;
  if (!usage_.empty()) error_ += " (usage: " + usage_ + ")";
}

const ScriptToken* ScriptArgs::take(const char* what) {
  if (!ok()) return nullptr;
  if (next_ >= line_->args.size()) {
    error(std::string("expected ") + what + ", found nothing");
    return nullptr;
  }
  return &line_->args[next_++];
}

namespace {

// A number written out whole: no trailing text, no infinity or NaN.
bool parse_double(const std::string& s, double& out) {
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && errno == 0 && std::isfinite(out);
}

bool parse_point(const std::string& s, Vec3& out, bool allow_z) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    auto comma = s.find(',', start);
    parts.push_back(
        s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 2 && !(allow_z && parts.size() == 3)) return false;
  double v[3] = {0, 0, 0};
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!parse_double(parts[i], v[i])) return false;
  out = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  return true;
}

// Something the author meant as a point rather than a node name: it starts like a number
// and has a comma.
bool looks_like_point(const std::string& s) {
  if (s.empty() || s.find(',') == std::string::npos) return false;
  char c = s[0];
  return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
}

}  // namespace

std::optional<std::string> ScriptArgs::text(const char* what) {
  const ScriptToken* t = take(what);
  if (!t) return std::nullopt;
  return t->text;
}

std::optional<std::string> ScriptArgs::path(const char* what) {
  const ScriptToken* t = take(what);
  if (!t) return std::nullopt;
  if (t->text.empty() || t->text == "/") {
    error(std::string("expected ") + what + ", found an empty path");
    return std::nullopt;
  }
  return t->text;
}

std::optional<ScriptTarget> ScriptArgs::target(const char* what) {
  const ScriptToken* t = take(what);
  if (!t) return std::nullopt;
  ScriptTarget out;
  if (!t->quoted && looks_like_point(t->text)) {
    Vec3 p;
    if (!parse_point(t->text, p, false)) {
      error(std::string("expected ") + what + ", found " + quote(t->text) +
            ", which is not a point x,y");
      return std::nullopt;
    }
    out.point = p.xy();
    return out;
  }
  if (t->text.empty() || t->text == "/") {
    error(std::string("expected ") + what + ", found an empty path");
    return std::nullopt;
  }
  out.path = t->text;
  return out;
}

std::optional<Vec3> ScriptArgs::point(const char* what, bool allow_z) {
  const ScriptToken* t = take(what);
  if (!t) return std::nullopt;
  Vec3 p;
  if (!parse_point(t->text, p, allow_z)) {
    error(std::string("expected ") + what + " as " + (allow_z ? "x,y or x,y,z" : "x,y") +
          ", found " + quote(t->text));
    return std::nullopt;
  }
  return p;
}

std::optional<double> ScriptArgs::number(const char* what, double min, double max) {
  const ScriptToken* t = take(what);
  if (!t) return std::nullopt;
  double v;
  if (!parse_double(t->text, v)) {
    error(std::string("expected ") + what + " (a number), found " + quote(t->text));
    return std::nullopt;
  }
  if (v < min || v > max) {
    bool no_min = min == std::numeric_limits<double>::lowest();
    bool no_max = max == std::numeric_limits<double>::max();
    std::string range = no_max   ? "at least " + format_number(min)
                        : no_min ? "at most " + format_number(max)
                                 : "from " + format_number(min) + " to " + format_number(max);
    error(std::string(what) + " must be " + range + ", found " + t->text);
    return std::nullopt;
  }
  return v;
}

std::optional<long> ScriptArgs::count(const char* what, long min, long max) {
  const ScriptToken* t = take(what);
  if (!t) return std::nullopt;
  // A sign only where negative numbers are wanted.
  const std::size_t sign = min < 0 && !t->text.empty() && t->text[0] == '-' ? 1 : 0;
  bool digits = t->text.size() > sign && t->text.size() <= 18;
  for (std::size_t i = sign; i < t->text.size(); ++i)
    digits = digits && std::isdigit(static_cast<unsigned char>(t->text[i]));
  if (!digits) {
    error(std::string("expected ") + what + " (a whole number), found " + quote(t->text));
    return std::nullopt;
  }
  long v = std::strtol(t->text.c_str(), nullptr, 10);
  if (v < min || v > max) {
    error(std::string(what) + " must be from " + std::to_string(min) + " to " +
          std::to_string(max) + ", found " + t->text);
    return std::nullopt;
  }
  return v;
}

// --- the command table -----------------------------------------------------------------------

void ScriptCommands::add(std::string name, std::string usage, ScriptParser parse, bool draws) {
  ScriptCommand c{name, std::move(usage), std::move(parse), draws};
  by_name_.insert_or_assign(std::move(name), std::move(c));
}

const ScriptCommand* ScriptCommands::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : &it->second;
}

std::vector<const ScriptCommand*> ScriptCommands::family(std::string_view word) const {
  std::vector<const ScriptCommand*> out;
  std::string prefix = std::string(word) + " ";
  for (auto it = by_name_.lower_bound(prefix); it != by_name_.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    out.push_back(&it->second);
  }
  return out;
}

std::vector<const ScriptCommand*> ScriptCommands::all() const {
  std::vector<const ScriptCommand*> out;
  for (auto& [name, c] : by_name_) out.push_back(&c);
  return out;
}

// --- scripts ---------------------------------------------------------------------------------

Script parse_script(std::string_view text, const std::string& file,
                    const ScriptCommands& commands) {
  Script script;
  script.file = file;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view raw =
        text.substr(pos, nl == std::string_view::npos ? text.size() - pos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++number;

    ScriptLine line;
    line.file = file;
    line.number = number;
    auto fail = [&](const std::string& message) {
      script.errors.push_back(line.where() + ": error: " + message);
    };
    std::string error;
    std::vector<ScriptToken> tokens = tokenize_script_line(raw, error);
    if (!error.empty()) {
      fail(error);
      continue;
    }
    if (tokens.empty()) continue;
    if (tokens[0].quoted) {
      fail("a line starts with a command, found the text " + quote(tokens[0].text));
      continue;
    }

    // A family command takes two words ("expect log"); try that before the single word.
    const ScriptCommand* command = nullptr;
    std::size_t words = 1;
    if (tokens.size() >= 2 && !tokens[1].quoted)
      command = commands.find(tokens[0].text + " " + tokens[1].text);
    if (command)
      words = 2;
    else
      command = commands.find(tokens[0].text);
    if (!command) {
      auto family = commands.family(tokens[0].text);
      if (family.empty()) {
        fail("unknown command " + quote(tokens[0].text));
      } else {
        std::string known;
        for (auto* c : family)
          known += (known.empty() ? "" : ", ") + c->name.substr(c->name.find(' ') + 1);
        fail("unknown " + quote(tokens[0].text + (tokens.size() > 1 ? " " + tokens[1].text : "")) +
             "; the " + tokens[0].text + " commands are: " + known);
      }
      continue;
    }

    line.command = command->name;
    line.args.assign(tokens.begin() + static_cast<std::ptrdiff_t>(words), tokens.end());
    ScriptArgs args(line, command->usage);
    ScriptStep step = command->parse(args);
    if (args.ok() && args.taken() < line.args.size())
      args.error("unexpected " + quote(line.args[args.taken()].text));
    if (args.ok() && !step) args.error("cannot run this line");
    if (!args.ok()) {
      fail(args.error_text());
      continue;
    }
    script.draws = script.draws || command->draws;
    script.entries.push_back({std::move(line), std::move(step), command->is_expectation()});
  }
  return script;
}

Script load_script(const std::filesystem::path& file, const ScriptCommands& commands) {
  std::string why;
  auto text = read_text_file(file, file_caps::kScript, &why);
  if (!text) {
    Script s;
    s.file = file.string();
    s.errors.push_back(file.string() + ": error: cannot read the script file: " + why);
    return s;
  }
  return parse_script(*text, file.string(), commands);
}

}  // namespace lodge
