#include "engine/scene_loader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/asset_catalog.hpp"
#include "engine/load_context.hpp"
#include "engine/scene_value.hpp"
#include "engine/text_file.hpp"
#include "engine/world.hpp"

namespace lodge {

using Value = SceneValue;
namespace fs = std::filesystem;

std::string SceneProblem::text() const {
  std::string out = file;
  if (!node_path.empty()) out += ": node \"" + node_path + "\"";
  if (!setting.empty()) out += ": setting \"" + setting + "\"";
  return out + ": " + message;
}

std::string cut_for_message(std::string_view text, std::size_t max) {
  if (text.size() <= max) return std::string(text);
  static constexpr std::string_view gap = " … ";
  std::size_t keep = max > gap.size() + 2 ? (max - gap.size()) / 2 : 1;
  // Cut only before a character's first byte, never inside one.
  auto boundary = [&](std::size_t at) {
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
      --at;
    return at;
  };
  std::size_t head = boundary(keep), tail = boundary(text.size() - keep);
  return std::string(text.substr(0, head)) + std::string(gap) + std::string(text.substr(tail));
}

namespace {

// Replaces "{i}" in every text of a template by the index; every byte of text it writes is
// counted in `written`. Keys stay as they are, and texts without "{i}" are shared with the
// template.
Value substitute(SceneDocument& doc, const Value& j, const std::string& index,
                 std::size_t& written) {
  if (j.is_string()) {
    std::size_t at = j.text().find("{i}");
    if (at == std::string_view::npos) {
      written += j.text().size();
      return j;
    }
    std::string s(j.text());
    for (; at != std::string::npos; at = s.find("{i}", at)) {
      s.replace(at, 3, index);
      at += index.size();
    }
    written += s.size();
    return doc.string(s);
  }
  if (j.is_array()) {
    std::vector<Value> items;
    items.reserve(j.size());
    for (const Value& e : j.items()) items.push_back(substitute(doc, e, index, written));
    return doc.array(items);
  }
  if (j.is_object()) {
    std::vector<Value::Member> members;
    members.reserve(j.size());
    for (const auto& [k, v] : j.members()) {
      written += k.size();
      members.push_back({k, substitute(doc, v, index, written)});
    }
    return doc.object(members);
  }
  return j;
}

// Where the walk is in the node tree: each level names itself and points to the one above,
// all on the stack. The path becomes a text only when a problem names it.
struct NodeAt {
  const NodeAt* up;
  std::string_view name;
};

// A node path from its names, root first: whole when short, else only its first and last
// 300 bytes, which hold all that a message (cut to 200) shows of it, so a deep tree under a
// huge name costs no more to name than a shallow one.
std::string joined_path(const std::vector<std::string_view>& names) {
  constexpr std::size_t kEnd = 300;
  std::size_t total = 0;
  for (auto n : names) total += n.size() + 1;
  std::string out;
  if (total <= 2 * kEnd + 1) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i) out += '/';
      out += names[i];
    }
    return out;
  }
  for (std::size_t i = 0; i < names.size() && out.size() < kEnd; ++i) {
    if (i) out += '/';
    out += names[i].substr(0, kEnd);
  }
  out.resize(std::min(out.size(), kEnd));
  std::string tail;
  for (std::size_t i = names.size(); i-- > 0 && tail.size() < kEnd;) {
    std::string_view n = names[i];
    std::string piece = i ? "/" : "";
    piece += n.size() > kEnd ? n.substr(n.size() - kEnd) : n;
    tail.insert(0, piece);
  }
  return out + tail.substr(tail.size() > kEnd ? tail.size() - kEnd : 0);
}

// "(root)" for the root node, else its names below the root joined by "/".
std::string path_text(const NodeAt& at) {
  if (!at.up) return std::string(at.name);
  std::vector<std::string_view> names;
  for (const NodeAt* a = &at; a->up; a = a->up) names.push_back(a->name);
  std::reverse(names.begin(), names.end());
  return joined_path(names);
}
std::string path_text(const Node& node) {
  if (!node.parent()) return "(root)";
  std::vector<std::string_view> names;
  for (const Node* n = &node; n->parent(); n = n->parent()) names.push_back(n->name());
  std::reverse(names.begin(), names.end());
  return joined_path(names);
}

// An entry of an asset table, "pictures.bg1", made a text only for a message.
struct EntryAt {
  std::string_view table, name;
  std::string text(std::string_view more = {}) const {
    std::string out(table);
    out += '.';
    out += name;
    out += more;
    return out;
  }
};

class Loader {
 public:
  Loader(World& world, std::string file, const AssetCatalog& catalog, const SceneLimits& limits)
      : world_(world), file_(std::move(file)), catalog_(catalog), limits_(limits) {
    ctx_.assets = &world.assets();
    ctx_.error = [this](const LoadContext& ctx, const std::string& message) {
      if (listing()) record(at_ ? path_text(*at_) : "", ctx.setting_text(), message);
    };
  }

  SceneLoadResult run(const std::string& text) {
    read_all(text);
    if (result_.unlisted > 0)
      result_.problems.push_back({file_, "", "",
                                  "and " + std::to_string(result_.unlisted) +
                                      (result_.unlisted == 1 ? " more problem" : " more problems") +
                                      ", not listed"});
    return std::move(result_);
  }

 private:
  void read_all(const std::string& text) {
    SceneDocument::Failure failure;
    if (!doc_.parse(text, failure)) {
      if (failure.syntax)
        report_parse_error(text, failure);
      else
        // A number beyond any type, such as 1e400, fails the parse as out of range.
        problem(nullptr, "", "not a readable JSON file: " + failure.what);
      return;
    }
    const Value& doc = doc_.root();
    // The reader kept the extremes: the walk over every value, to name what is past a bound,
    // only when something is.
    if (doc_.deepest() > kMaxDepth || !(doc_.largest_fraction() <= kMaxMagnitude)) {
      std::vector<VetStep> where;
      vet(doc, where);
      if (!result_.ok()) return;
    }
    if (!doc.is_object()) {
      problem(nullptr, "", "a scene file holds one JSON object");
      return;
    }
    for (const auto& [key, value] : doc.members()) {
      if (key == "resolution")
        read_resolution(value);
      else if (key == "camera")
        read_camera(value);
      else if (key == "pictures")
        read_table(value, key, &Loader::read_picture);
      else if (key == "sounds")
        read_table(value, key, &Loader::read_sound);
      else if (key == "fonts")
        read_table(value, key, &Loader::read_font);
      else if (key == "root" || key == "cursors" || key == "clips")
        continue;  // need pictures
      else if (key == "format")
        continue;
      else if (key == "check" && value.is_string() && (value == "play" || value == "load"))
        result_.check_play = value == "play";
      else if (key == "check")
        problem(nullptr, key, "expected \"play\" or \"load\"");
      else
        problem(nullptr, key, "unknown scene setting");
    }
    // Cursors name pictures; clips are read before nodes name them.
    if (const Value* c = doc.find("cursors")) read_table(*c, "cursors", &Loader::read_cursor);
    if (const Value* c = doc.find("clips")) read_table(*c, "clips", &Loader::read_clip);
    const Value* root_json = doc.find("root");
    if (!root_json || !root_json->is_object()) {
      problem(nullptr, "root", "the scene needs a root node object");
      return;
    }
    auto root = world_.make_detached("root");
    read_node(*root, *root_json, NodeAt{nullptr, "(root)"});
    resolve_references(*root);
    if (result_.ok()) check_behaviours(*root);
    if (result_.ok()) world_.replace_root(std::move(root));
  }

  // Problems are listed in full up to the cap and counted after it, names and texts cut short.
  // Whether the next one is listed: past the cap nothing is spent on naming it.
  bool listing() {
    if (result_.problems.size() < limits_.max_problems) return true;
    ++result_.unlisted;
    return false;
  }
  void record(std::string_view node, std::string_view setting, const std::string& message) {
    result_.problems.push_back(
        {file_, cut_for_message(node), cut_for_message(setting), cut_for_message(message, 400)});
  }
  // A problem of the scene itself (no node), of the node the walk is at, or of a made node.
  void problem(const NodeAt* at, std::string_view setting, const std::string& message) {
    if (listing()) record(at ? path_text(*at) : "", setting, message);
  }
  void problem(const Node& node, std::string_view setting, const std::string& message) {
    if (listing()) record(path_text(node), setting, message);
  }
  bool too_many_problems() const { return result_.unlisted > 0; }

  static constexpr std::size_t kMaxDepth = 256;
  // Larger than any position, size or time a scene means; far inside every type it becomes.
  static constexpr double kMaxMagnitude = 1e9;

  // A step of the vetting walk: an object's key, or (without one) an array's index.
  struct VetStep {
    const std::string_view* key;
    std::size_t index;
  };

  // One look over the whole document before anything is read: every fractional number is
  // finite and fits any type it may become, and nothing nests deeper than a scene ever does,
  // so no later step can overflow a conversion or the stack. Whole numbers are checked where
  // they are read (`number`, `whole`, the settings' own readers), which can name the node.
  void vet(const Value& j, std::vector<VetStep>& where) {
    auto at = [&] {
      std::string path;
      for (const auto& w : where) {
        if (!w.key) {
          path += '[' + std::to_string(w.index) + ']';
          continue;
        }
        if (!path.empty() && (w.key->empty() || w.key->front() != '[')) path += '.';
        path += *w.key;
      }
      // A path hundreds of levels deep says no more for being whole.
      if (path.size() > 160) path = path.substr(0, 80) + " … " + path.substr(path.size() - 60);
      return path;
    };
    if (where.size() > kMaxDepth) {
      if (listing())
        record("", at(), "nested deeper than " + std::to_string(kMaxDepth) + " levels");
      return;
    }
    if (j.is_number_float()) {
      const double v = j.get<double>();
      if ((!std::isfinite(v) || std::fabs(v) > kMaxMagnitude) && listing())
        record("", at(), "a number beyond 1e9 in size");
    } else if (j.is_object()) {
      for (const auto& [k, v] : j.members()) {
        if (v.is_primitive() && !v.is_number_float() && where.size() < kMaxDepth) continue;
        where.push_back({&k, 0});
        vet(v, where);
        where.pop_back();
        if (too_many_problems()) return;
      }
    } else if (j.is_array()) {
      const auto items = j.items();
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].is_primitive() && !items[i].is_number_float() && where.size() < kMaxDepth)
          continue;
        where.push_back({nullptr, i});
        vet(items[i], where);
        where.pop_back();
        if (too_many_problems()) return;
      }
    }
  }

  // Every node the file makes passes here, so a file cannot ask for more than the cap.
  Node* make_node(std::string name, Node& parent, const NodeAt& at) {
    if (++nodes_made_ > limits_.max_nodes) {
      if (nodes_made_ == limits_.max_nodes + 1)
        problem(&at, "",
                "the scene makes more than " + std::to_string(limits_.max_nodes) + " nodes");
      return nullptr;
    }
    return &world_.create_node(std::move(name), &parent);
  }

  // A copy of a template for one number, counted against the total every expansion shares;
  // nothing once the total is spent (said once, in the setting `where()` names).
  template <class Where>
  std::optional<Value> expand(const Value& j, std::int64_t number, Where&& where) {
    if (expanded_bytes_ > limits_.max_expanded_bytes) return std::nullopt;
    Value out = substitute(doc_, j, std::to_string(number), expanded_bytes_);
    if (expanded_bytes_ > limits_.max_expanded_bytes) {
      problem(nullptr, where(),
              "repeats and numbered entries write out more than " +
                  std::to_string(limits_.max_expanded_bytes >> 20) + " MB of text in all");
      return std::nullopt;
    }
    return out;
  }

  // Every asset the file declares passes here, numbered ones one by one.
  bool count_asset(const EntryAt& at, std::string_view more = {}) {
    if (++assets_made_ > limits_.max_assets) {
      if (assets_made_ == limits_.max_assets + 1)
        problem(nullptr, at.text(more),
                "the scene declares more than " + std::to_string(limits_.max_assets) +
                    " pictures, sounds, fonts, cursors and clips");
      return false;
    }
    return true;
  }

  void report_parse_error(const std::string& text, const SceneDocument::Failure& e) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n')
        ++line, col = 1;
      else
        ++col;
    }
    const std::string& what = e.what;
    auto at = what.find("syntax error");
    problem(nullptr, "",
            "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(col) +
                (at == std::string::npos ? "" : ": " + what.substr(at)));
  }
  // A whole number within ±`max`, compared in its own type before any conversion (2^64 - 1
  // converted first would pass as -1).
  static bool whole(const Value& j, std::int64_t& out,
                    std::int64_t max = static_cast<std::int64_t>(kMaxMagnitude)) {
    if (j.is_number_unsigned()) {
      if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) return false;
      out = static_cast<std::int64_t>(j.get<std::uint64_t>());
      return true;
    }
    if (!j.is_number_integer()) return false;
    out = j.get<std::int64_t>();
    return out >= -max - 1 && out <= max;
  }
  // The numbers of a range name nodes and assets, and may be any 32-bit number.
  static constexpr std::int64_t kMaxRangeEnd = std::numeric_limits<std::int32_t>::max();
  // Any number within 1e9, whole or not (fractional ones were vetted).
  static bool number(const Value& j, float& out) {
    std::int64_t w = 0;
    if (j.is_number_float())
      out = j.get<float>();
    else if (whole(j, w))
      out = static_cast<float>(w);
    else
      return false;
    return true;
  }
  static bool numbers(const Value& j, float* out, std::size_t min, std::size_t max) {
    if (!j.is_array() || j.size() < min || j.size() > max) return false;
    for (std::size_t i = 0; i < j.size(); ++i)
      if (!number(j[i], out[i])) return false;
    return true;
  }

  void read_resolution(const Value& j) {
    float v[2];
    if (!numbers(j, v, 2, 2) || v[0] < 1 || v[1] < 1) {
      problem(nullptr, "resolution", "expected [width, height] in pixels");
      return;
    }
    world_.camera().width = static_cast<int>(v[0]);
    world_.camera().height = static_cast<int>(v[1]);
  }

  void read_camera(const Value& j) {
    if (!j.is_object()) return problem(nullptr, "camera", "expected an object");
    for (const auto& [k, v] : j.members()) {
      float p[2];
      if (k == "position" && numbers(v, p, 2, 2))
        world_.camera().position = {p[0], p[1]};
      else if (float f = 0; k == "size" && number(v, f) && f > 0)
        world_.camera().size = f;
      else
        problem(nullptr, "camera." + std::string(k),
                k == "position" || k == "size" ? "bad value" : "unknown setting");
    }
  }

  using TableReader = void (Loader::*)(const std::string& name, const Value& j, const EntryAt& at);
  void read_table(const Value& j, std::string_view key, TableReader reader) {
    if (!j.is_object()) return problem(nullptr, key, "expected an object of named entries");
    for (const auto& [name, value] : j.members()) {
      // "obj{i}": {"numbers": [1, 104], "file": "art/obj{i}.png"} declares one per number.
      if (const Value* numbers = value.find("numbers")) {
        const Value& r = *numbers;
        const EntryAt at{key, name};
        const std::string where = at.text(".numbers");
        // Both ends within 32 bits, so the count below cannot wrap; the loop runs by count, never
        // up to a last value that might be the type's largest.
        std::int64_t first = 0, last = 0;
        if (!r.is_array() || r.size() != 2 || !whole(r[0], first, kMaxRangeEnd) ||
            !whole(r[1], last, kMaxRangeEnd) || last < first || last - first > 100000) {
          problem(nullptr, where,
                  "expected [first, last], 32-bit whole numbers, at most 100001 of them");
          continue;
        }
        const Value entry = doc_.without_member(value, "numbers");
        const Value template_name = doc_.string(name);
        const std::int64_t count = last - first + 1;
        for (std::int64_t k = 0; k < count; ++k) {
          if (!count_asset(at, ".numbers") || too_many_problems()) return;
          // Each copy is read at once, so the next one takes its room.
          const SceneDocument::Mark mark = doc_.mark();
          auto one_name = expand(template_name, first + k, [&] { return where; });
          auto one = one_name ? expand(entry, first + k, [&] { return where; }) : std::nullopt;
          if (!one) return;
          const std::string n = one_name->get<std::string>();
          (this->*reader)(n, *one, EntryAt{key, n});
          doc_.release(mark);
        }
        continue;
      }
      if (!count_asset({key, name})) return;
      (this->*reader)(std::string(name), value, EntryAt{key, name});
    }
  }

  // A file named by an asset must exist; a missing one is listed, not fatal to the rest.
  bool check_file(const std::string& file, const EntryAt& at, std::string_view more = {}) {
    if (file.empty()) return true;
    if (catalog_.exists(file)) return true;
    problem(nullptr, at.text(more), "missing asset file \"" + file + "\"");
    return false;
  }

  void read_picture(const std::string& name, const Value& j, const EntryAt& at) {
    auto p = std::make_unique<Picture>();
    p->name = name;
    if (j.is_string()) {
      p->file = j.get<std::string>();
    } else if (j.is_object()) {
      for (const auto& [k, v] : j.members()) {
        float f[2];
        if (k == "file" && v.is_string())
          p->file = v.get<std::string>();
        else if (float ppu = 0; k == "ppu" && number(v, ppu) && ppu > 0)
          p->pixels_per_unit = ppu;
        else if (k == "pivot" && numbers(v, f, 2, 2))
          p->pivot = {f[0], f[1]};
        else if (k == "size" && numbers(v, f, 2, 2))
          p->width = int(f[0]), p->height = int(f[1]);
        else
          problem(nullptr, at.text(".") + std::string(k),
                  k == "file" || k == "ppu" || k == "pivot" || k == "size" ? "bad value"
                                                                           : "unknown setting");
      }
    } else {
      return problem(nullptr, at.text(), "expected a file name or an object");
    }
    // The header read answers whether the file is there too: only a picture without a size
    // is asked about again, to tell a missing file from one that is no PNG.
    if (!p->file.empty()) {
      if (auto size = catalog_.picture_size(p->file))
        p->width = size->first, p->height = size->second;
      else if (check_file(p->file, at, ".file") && p->width == 0)
        problem(nullptr, at.text(".file"), "not a PNG picture");
    }
    if (p->file.empty() && (p->width <= 0 || p->height <= 0))
      problem(nullptr, at.text(), "a picture needs a file or a size");
    // From the header alone: a picture past the bound never reaches a decoder, which might
    // not take it (a side past 2^15 overflows some; the pixels alone may pass 2 GB).
    const std::int64_t pixels = std::int64_t{p->width} * p->height;
    if (p->width > limits_.max_picture_side || p->height > limits_.max_picture_side ||
        pixels > limits_.max_picture_pixels)
      problem(nullptr, at.text(p->file.empty() ? ".size" : ".file"),
              "a picture of " + std::to_string(p->width) + " x " + std::to_string(p->height) +
                  " pixels; a scene picture is at most " +
                  std::to_string(limits_.max_picture_side) + " pixels a side and " +
                  std::to_string(limits_.max_picture_pixels / 1'000'000) + " million pixels");
    // Entries come in order of name (numbered ones aside): each goes in at the end, found
    // there without a search.
    auto& pictures = world_.assets().pictures;
    pictures.insert_or_assign(pictures.end(), name, std::move(p));
  }

  template <class T>
  void read_file_asset(Assets::Table<T>& table, const std::string& name, const Value& j,
                       const EntryAt& at) {
    auto a = std::make_unique<T>();
    a->name = name;
    const Value* file = j.find("file");
    if (j.is_string())
      a->file = j.get<std::string>();
    else if (j.size() == 1 && file && file->is_string())
      a->file = file->get<std::string>();
    else if (!(j.is_object() && j.empty()))
      return problem(nullptr, at.text(), "expected a file name or {\"file\": ...}");
    check_file(a->file, at);
    table[name] = std::move(a);
  }
  void read_sound(const std::string& n, const Value& j, const EntryAt& at) {
    read_file_asset(world_.assets().sounds, n, j, at);
  }
  void read_font(const std::string& n, const Value& j, const EntryAt& at) {
    read_file_asset(world_.assets().fonts, n, j, at);
  }

  void read_cursor(const std::string& name, const Value& j, const EntryAt& at) {
    auto c = std::make_unique<Cursor>();
    c->name = name;
    if (!j.is_object())
      return problem(nullptr, at.text(), "expected {\"picture\": ..., \"hotspot\": [x, y]}");
    for (const auto& [k, v] : j.members()) {
      float f[2];
      if (k == "picture" && v.is_string()) {
        c->picture = world_.assets().picture(v.text());
        if (!c->picture)
          problem(nullptr, at.text(".picture"),
                  "no picture named \"" + v.get<std::string>() + "\"");
      } else if (k == "hotspot" && numbers(v, f, 2, 2)) {
        c->hotspot = {f[0], f[1]};
      } else {
        problem(nullptr, at.text(".") + std::string(k), "unknown setting or bad value");
      }
    }
    world_.assets().cursors[name] = std::move(c);
  }

  void read_clip(const std::string& name, const Value& j, const EntryAt& at) {
    auto c = std::make_unique<Clip>();
    c->name = name;
    if (!j.is_object()) return problem(nullptr, at.text(), "expected a clip object");
    for (const auto& [k, v] : j.members()) {
      if (k == "length" && number(v, c->length))
        continue;
      else if (k == "loop" && v.is_boolean())
        c->loop = v.get<bool>();
      else if (k == "tracks" && v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i)
          read_track(*c, v[i], at.text(".tracks[" + std::to_string(i) + "]"));
      } else {
        problem(nullptr, at.text(".") + std::string(k), "unknown setting or bad value");
      }
    }
    if (c->length <= 0)
      for (auto& t : c->tracks)
        for (auto& key : t.keys) c->length = std::max(c->length, key.time);
    world_.assets().clips[name] = std::move(c);
  }
  void read_track(Clip& clip, const Value& j, const std::string& setting) {
    static const std::pair<const char*, Clip::Property> props[] = {
        {"local_position", Clip::Property::local_position},
        {"local_scale", Clip::Property::local_scale},
        {"local_rotation", Clip::Property::local_rotation},
        {"alpha", Clip::Property::alpha},
        {"active", Clip::Property::active}};
    Clip::Track t;
    if (!j.is_object()) return problem(nullptr, setting, "expected a track object");
    bool have_property = false;
    for (const auto& [k, v] : j.members()) {
      if (k == "path" && v.is_string()) {
        t.path = v.get<std::string>();
      } else if (k == "property" && v.is_string()) {
        for (auto& [pn, pv] : props)
          if (v.get<std::string>() == pn) t.property = pv, have_property = true;
        if (!have_property)
          problem(nullptr, setting + ".property",
                  "unknown property \"" + v.get<std::string>() + "\"");
      } else if (k == "keys" && v.is_array()) {
        for (const Value& key : v.items()) {
          float f[3] = {0, 0, 0};
          Clip::Key ck;
          if (!key.is_array() || key.size() != 2 || !number(key[0], ck.time)) {
            problem(nullptr, setting + ".keys", "each key is [time, value]");
            break;
          }
          if (key[1].is_number()) {
            if (!number(key[1], f[0])) {
              problem(nullptr, setting + ".keys", "a key's value is beyond 1e9 in size");
              break;
            }
          } else if (key[1].is_boolean())
            f[0] = key[1].get<bool>() ? 1.f : 0.f;
          else if (!numbers(key[1], f, 2, 3)) {
            problem(nullptr, setting + ".keys",
                    "a key's value is a number, true/false or [x, y(, z)]");
            break;
          }
          ck.value = {f[0], f[1], f[2]};
          t.keys.push_back(ck);
        }
      } else {
        problem(nullptr, setting + "." + std::string(k), "unknown setting or bad value");
      }
    }
    if (!have_property) problem(nullptr, setting, "a track needs a property");
    clip.tracks.push_back(std::move(t));
  }

  // --- nodes ---
  bool vec3(const Value& v, Vec3& out, float fill) {
    float f[3] = {fill, fill, fill};
    if (float x = 0; v.is_number()) {
      if (!number(v, x)) return false;
      // A single number: the z angle for rotations, a uniform factor for scales.
      out = {fill == 0 ? 0 : x, fill == 0 ? 0 : x, x};
      return true;
    }
    if (!numbers(v, f, 2, 3)) return false;
    out = {f[0], f[1], f[2]};
    return true;
  }

  void read_node(Node& n, const Value& j, const NodeAt& here) {
    if (const Value* name = j.find("name")) {
      if (!name->is_string())
        problem(&here, "name", "expected a text");
      else if (n.name() != name->text())
        n.set_name(name->get<std::string>());
    }
    for (const auto& [k, v] : j.members()) {
      if (k == "name" || k == "children" || k == "behaviours") continue;
      Vec3 t;
      if (k == "tag" && v.is_string())
        n.set_tag(v.get<std::string>());
      else if (k == "active" && v.is_boolean())
        n.set_active(v.get<bool>());
      else if (k == "position" && vec3(v, t, 0) && v.is_array())
        n.set_local_position(t);
      else if (k == "rotation" && vec3(v, t, 0))
        n.set_local_rotation(t);
      else if (k == "scale" && vec3(v, t, 1))
        n.set_local_scale(t);
      else if (k == "sprite")
        read_component(n.add_sprite(), "sprite", v, here);
      else if (k == "mask")
        read_component(n.add_mask(), "mask", v, here);
      else if (k == "text")
        read_component(n.add_text(), "text", v, here);
      else if (k == "animation")
        read_component(n.add_animation(), "animation", v, here);
      else if (k == "particles")
        read_component(n.add_particles(), "particles", v, here);
      else if (k == "collider")
        continue;  // after the sprite, whose size it may take
      else
        problem(&here, k,
                (k == "tag" || k == "active" || k == "position" || k == "rotation" || k == "scale")
                    ? "bad value"
                    : "unknown node setting");
    }
    if (const Value* c = j.find("collider")) read_collider(n, *c, here);
    if (const Value* b = j.find("behaviours")) read_behaviours(n, *b, here);
    if (const Value* c = j.find("children")) {
      if (!c->is_array()) return problem(&here, "children", "expected a list of nodes");
      const auto children = c->items();
      for (std::size_t i = 0; i < children.size(); ++i) read_child(n, children[i], here, i);
    }
  }

  static std::string child_entry(std::size_t i) { return "children[" + std::to_string(i) + "]"; }

  void read_child(Node& parent, const Value& c, const NodeAt& parent_at, std::size_t i) {
    if (!c.is_object()) return problem(&parent_at, child_entry(i), "expected a node object");
    if (c.find("repeat")) return read_repeat(parent, c, parent_at, i);
    const Value* name_json = c.find("name");
    if (!name_json) {
      const std::string entry = child_entry(i);
      const NodeAt unnamed{&parent_at, entry};
      problem(&unnamed, "name", "every node needs a name");
    }
    const std::string name =
        name_json && name_json->is_string() ? name_json->get<std::string>() : std::string("node");
    const NodeAt at{&parent_at, name};
    if (Node* n = make_node(name, parent, at)) read_node(*n, c, at);
  }

  // {"repeat": {"from": 0, "to": 104, "step": {"position": [0, 1.21]}, "node": {...}}}
  void read_repeat(Node& parent, const Value& c, const NodeAt& parent_at, std::size_t i) {
    const std::string where = child_entry(i) + ".repeat";
    const Value& r = *c.find("repeat");
    const Value* node = r.find("node");
    const Value* from_json = r.find("from");
    const Value* to_json = r.find("to");
    if (c.size() != 1 || !node || !node->is_object() || !from_json || !to_json ||
        !from_json->is_number_integer() || !to_json->is_number_integer()) {
      problem(&parent_at, where,
              "expected {\"repeat\": {\"from\": first, \"to\": last, \"node\": {...}}}");
      return;
    }
    // Both ends within 2^30 (a copy's place is its number times the step), so the count
    // cannot wrap.
    constexpr std::int64_t kLimit = std::int64_t{1} << 30;
    std::int64_t from = 0, to = 0;
    if (!whole(*from_json, from, kLimit) || !whole(*to_json, to, kLimit) || to < from ||
        to - from > 100000)
      return problem(&parent_at, where, "bad range: at most 100001 copies, \"from\" first");
    Vec3 step_pos;
    for (const auto& [k, v] : r.members()) {
      if (k == "from" || k == "to" || k == "node") continue;
      const Value* p = v.find("position");
      if (k == "step" && v.size() == 1 && p && vec3(*p, step_pos, 0)) continue;
      problem(&parent_at, where + "." + std::string(k), "unknown setting or bad value");
    }
    // Named as a setting of the scene, by the place of the repeat in the tree.
    auto repeat_at = [&] { return parent_at.up ? path_text(parent_at) + "/" + where : where; };
    const std::int64_t count = to - from + 1;
    for (std::int64_t copy = 0; copy < count; ++copy) {
      const std::int64_t k = from + copy;
      if (too_many_problems()) return;
      // Each copy is read at once, so the next one takes its room.
      const SceneDocument::Mark mark = doc_.mark();
      auto expanded = expand(*node, k, repeat_at);
      if (!expanded) return;
      Value copy_json = *expanded;
      if (!copy_json.find("name"))
        copy_json = doc_.with_member(copy_json, "name", doc_.string(std::to_string(k)));
      if (step_pos.length() > 0) {
        Vec3 base;
        if (const Value* p = copy_json.find("position")) vec3(*p, base, 0);
        Vec3 p = base + step_pos * static_cast<float>(k - from);
        const Value xyz[] = {Value::floating(p.x), Value::floating(p.y), Value::floating(p.z)};
        copy_json = doc_.with_member(copy_json, "position", doc_.array(xyz));
      }
      const Value& name_json = *copy_json.find("name");
      const std::string name = name_json.is_string() ? name_json.get<std::string>() : "node";
      const NodeAt at{&parent_at, name};
      Node* n = make_node(name, parent, at);
      if (!n) return;
      read_node(*n, copy_json, at);
      doc_.release(mark);
    }
  }

  // A component's settings, read through the one list it describes, as a behaviour's are.
  template <class C>
  void read_component(C& c, const char* key, const Value& v, const NodeAt& here) {
    Fields fields;
    c.describe(fields);
    ctx_.base = &c.node();
    at_ = &here;
    ctx_.setting.assign(1, {key});
    if (v.is_object()) {
      ctx_.setting.emplace_back();
      for (const auto& [name, value] : v.members()) {
        ctx_.setting.back() = {name};
        if (const Field* f = fields.find(name))
          load_field(*f->ops, f->member, &value, ctx_);
        else
          ctx_.fail("unknown setting");
      }
    } else {
      if constexpr (C::shorthand != nullptr) {
        // Written in the component's place, the value is named by the component alone.
        const Field* f = fields.find(C::shorthand);
        load_field(*f->ops, f->member, &v, ctx_);
      } else {
        problem(&here, key, "expected an object of settings");
      }
    }
    ctx_.setting.clear();
    at_ = nullptr;
    std::string why = c.settle();
    if (!why.empty()) problem(&here, key, why);
  }

  void read_collider(Node& n, const Value& v, const NodeAt& here) {
    // `true` is a collider the size of the node's picture; `false`, none.
    if (v.is_boolean()) {
      if (v.get<bool>()) n.add_collider();
      return;
    }
    if (!v.is_object()) return problem(&here, "collider", "expected true, false or an object");
    read_component(n.add_collider(), "collider", v, here);
  }

  void read_behaviours(Node& n, const Value& list, const NodeAt& here) {
    if (!list.is_array()) return problem(&here, "behaviours", "expected a list");
    const auto items = list.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Value& b = items[i];
      const Value* type_json = b.find("type");
      if (!type_json || !type_json->is_string()) {
        problem(&here, "behaviours[" + std::to_string(i) + "]",
                "expected an object with a \"type\"");
        continue;
      }
      const std::string_view type = type_json->text();
      const BehaviourType* t = world_.registry().find(type);
      if (!t) {
        problem(&here, "behaviours[" + std::to_string(i) + "]",
                "unknown behaviour type \"" + std::string(type) + "\"");
        continue;
      }
      Behaviour& beh = n.add_behaviour(*t);
      Fields fields;
      beh.describe(fields);
      ctx_.base = &n;
      at_ = &here;
      ctx_.setting.assign(1, {type});
      ctx_.setting.emplace_back();
      for (const auto& [key, value] : b.members()) {
        if (key == "type") continue;
        ctx_.setting.back() = {key};
        if (key == "enabled" && value.is_boolean()) {
          beh.set_enabled(value.get<bool>());
          continue;
        }
        const Field* f = fields.find(key);
        if (!f) {
          ctx_.fail("unknown setting of " + std::string(type));
          continue;
        }
        load_field(*f->ops, f->member, &value, ctx_);
      }
      ctx_.setting.clear();
      at_ = nullptr;
    }
  }

  // Each behaviour's own look at its settings once every reference is in place.
  void check_behaviours(Node& root) {
    root.visit([this](Node& n) {
      for (auto& b : n.behaviours()) {
        std::string why = b->check();
        if (!why.empty()) problem(n, b->type().name, why);
      }
    });
  }

  void resolve_references(Node& root) {
    for (auto& r : ctx_.refs) {
      Node* target = resolve_path(root, *r.base, r.path);
      if (!target) {
        problem(*r.base, r.setting, "no node at \"" + r.path + "\"");
        continue;
      }
      if (r.ops && r.ops->accepts && !r.ops->accepts(*target)) {
        problem(*r.base, r.setting,
                "node \"" + r.path + "\" has no " + (r.ops->wanted ? r.ops->wanted : "such") +
                    " behaviour");
        continue;
      }
      r.ref->set(target);
    }
  }

  World& world_;
  std::size_t nodes_made_ = 0, assets_made_ = 0, expanded_bytes_ = 0;
  std::string file_;
  const AssetCatalog& catalog_;
  const SceneLimits& limits_;
  LoadContext ctx_;
  // The file's values, and the copies repeats and numbered entries make of them.
  SceneDocument doc_;
  // The node whose settings are being read, for the messages `ctx_` reports.
  const NodeAt* at_ = nullptr;
  SceneLoadResult result_;
};

}  // namespace

SceneLoadResult load_scene_text(World& world, const std::string& text, const std::string& file,
                                const fs::path& dir, const AssetCatalog* catalog,
                                const SceneLimits& limits) {
  world.scene_dir = dir.string();
  world.proofs().begin(text);
  if (catalog) return Loader(world, file, *catalog, limits).run(text);
  FolderCatalog folder(dir);
  return Loader(world, file, folder, limits).run(text);
}

SceneLoadResult load_scene(World& world, const fs::path& scene, const AssetCatalog* catalog,
                           const SceneLimits& limits) {
  std::error_code ec;
  fs::path file = fs::is_directory(scene, ec) ? scene / "scene.json" : scene;
  std::string why;
  auto text = read_text_file(file, file_caps::kScene, &why);
  if (!text) return {{{file.string(), "", "", "cannot read the scene file: " + why}}};
  const fs::path dir = file.parent_path();
  world.proofs().offer(
      read_text_file(dir / ProofRecord::kFileName, file_caps::kScene).value_or(""));
  if (catalog) return load_scene_text(world, *text, file.string(), dir, catalog, limits);
  FolderCatalog folder(dir);
  folder.trust_sizes(
      read_text_file(dir / FolderCatalog::kSizeRecord, file_caps::kScene).value_or(""));
  return load_scene_text(world, *text, file.string(), dir, &folder, limits);
}

}  // namespace lodge
