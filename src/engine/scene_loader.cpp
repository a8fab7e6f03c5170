#include "engine/scene_loader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "engine/asset_catalog.hpp"
#include "engine/load_context.hpp"
#include "engine/text_file.hpp"
#include "engine/world.hpp"

namespace lodge {

using nlohmann::json;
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
// counted in `written`.
json substitute(const json& j, const std::string& index, std::size_t& written) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    for (std::size_t at = s.find("{i}"); at != std::string::npos; at = s.find("{i}", at)) {
      s.replace(at, 3, index);
      at += index.size();
    }
    written += s.size();
    return s;
  }
  if (j.is_array()) {
    json out = json::array();
    for (auto& e : j) out.push_back(substitute(e, index, written));
    return out;
  }
  if (j.is_object()) {
    json out = json::object();
    for (auto& [k, v] : j.items()) {
      written += k.size();
      out[k] = substitute(v, index, written);
    }
    return out;
  }
  return j;
}

class Loader {
 public:
  Loader(World& world, std::string file, const AssetCatalog& catalog, const SceneLimits& limits)
      : world_(world), file_(std::move(file)), catalog_(catalog), limits_(limits) {
    ctx_.assets = &world.assets();
    ctx_.error = [this](const std::string& node, const std::string& setting,
                        const std::string& message) { problem(node, setting, message); };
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
    json doc;
    try {
      // Read through a view, as every other JSON text of the game is: one parser in the web
      // module instead of one per kind of input.
      doc = json::parse(std::string_view(text));
    } catch (const json::parse_error& e) {
      report_parse_error(text, e);
      return;
    } catch (const json::exception& e) {
      // A number beyond any type, such as 1e400, fails the parse as out of range.
      problem("", "", std::string("not a readable JSON file: ") + e.what());
      return;
    }
    std::vector<std::string> where;
    vet(doc, where);
    if (!result_.ok()) return;
    if (!doc.is_object()) {
      problem("", "", "a scene file holds one JSON object");
      return;
    }
    for (auto& [key, value] : doc.items()) {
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
        problem("", key, "expected \"play\" or \"load\"");
      else
        problem("", key, "unknown scene setting");
    }
    // Cursors name pictures; clips are read before nodes name them.
    if (doc.contains("cursors")) read_table(doc["cursors"], "cursors", &Loader::read_cursor);
    if (doc.contains("clips")) read_table(doc["clips"], "clips", &Loader::read_clip);
    if (!doc.contains("root") || !doc["root"].is_object()) {
      problem("", "root", "the scene needs a root node object");
      return;
    }
    auto root = world_.make_detached("root");
    read_node(*root, doc["root"], "(root)");
    resolve_references(*root);
    if (result_.ok()) check_behaviours(*root);
    if (result_.ok()) world_.replace_root(std::move(root));
  }

  // Listed in full up to the cap, counted after it; names and texts in them are cut short.
  void problem(const std::string& node, const std::string& setting, const std::string& message) {
    if (result_.problems.size() >= limits_.max_problems) {
      ++result_.unlisted;
      return;
    }
    result_.problems.push_back(
        {file_, cut_for_message(node), cut_for_message(setting), cut_for_message(message, 400)});
  }
  bool too_many_problems() const { return result_.unlisted > 0; }

  static constexpr int kMaxDepth = 256;
  // Larger than any position, size or time a scene means; far inside every type it becomes.
  static constexpr double kMaxMagnitude = 1e9;

  // One look over the whole document before anything is read: every fractional number is
  // finite and fits any type it may become, and nothing nests deeper than a scene ever does,
  // so no later step can overflow a conversion or the stack. Whole numbers are checked where
  // they are read (`number`, `whole`, the settings' own readers), which can name the node.
  void vet(const json& j, std::vector<std::string>& where) {
    auto at = [&] {
      std::string path;
      for (const auto& w : where) path += (path.empty() || w.front() == '[' ? "" : ".") + w;
      // A path hundreds of levels deep says no more for being whole.
      if (path.size() > 160) path = path.substr(0, 80) + " … " + path.substr(path.size() - 60);
      return path;
    };
    if (static_cast<int>(where.size()) > kMaxDepth)
      return problem("", at(), "nested deeper than " + std::to_string(kMaxDepth) + " levels");
    if (j.is_number_float()) {
      const double v = j.get<double>();
      if (!std::isfinite(v) || std::fabs(v) > kMaxMagnitude)
        problem("", at(), "a number beyond 1e9 in size");
    } else if (j.is_object()) {
      for (auto& [k, v] : j.items()) {
        where.push_back(k);
        vet(v, where);
        where.pop_back();
        if (too_many_problems()) return;
      }
    } else if (j.is_array()) {
      for (std::size_t i = 0; i < j.size(); ++i) {
        where.push_back("[" + std::to_string(i) + "]");
        vet(j[i], where);
        where.pop_back();
        if (too_many_problems()) return;
      }
    }
  }

  // Every node the file makes passes here, so a file cannot ask for more than the cap.
  Node* make_node(const std::string& name, Node& parent, const std::string& path) {
    if (++nodes_made_ > limits_.max_nodes) {
      if (nodes_made_ == limits_.max_nodes + 1)
        problem(path, "",
                "the scene makes more than " + std::to_string(limits_.max_nodes) + " nodes");
      return nullptr;
    }
    return &world_.create_node(name, &parent);
  }

  // A copy of a template for one number, counted against the total every expansion shares;
  // nothing once the total is spent (said once).
  std::optional<json> expand(const json& j, std::int64_t number, const std::string& where) {
    if (expanded_bytes_ > limits_.max_expanded_bytes) return std::nullopt;
    json out = substitute(j, std::to_string(number), expanded_bytes_);
    if (expanded_bytes_ > limits_.max_expanded_bytes) {
      problem("", where,
              "repeats and numbered entries write out more than " +
                  std::to_string(limits_.max_expanded_bytes >> 20) + " MB of text in all");
      return std::nullopt;
    }
    return out;
  }

  // Every asset the file declares passes here, numbered ones one by one.
  bool count_asset(const std::string& setting) {
    if (++assets_made_ > limits_.max_assets) {
      if (assets_made_ == limits_.max_assets + 1)
        problem("", setting,
                "the scene declares more than " + std::to_string(limits_.max_assets) +
                    " pictures, sounds, fonts, cursors and clips");
      return false;
    }
    return true;
  }

  void report_parse_error(const std::string& text, const json::parse_error& e) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n')
        ++line, col = 1;
      else
        ++col;
    }
    std::string what = e.what();
    auto at = what.find("syntax error");
    problem("", "",
            "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(col) +
                (at == std::string::npos ? "" : ": " + what.substr(at)));
  }

  // A whole number within ±`max`, compared in its own type before any conversion (2^64 - 1
  // converted first would pass as -1).
  static bool whole(const json& j, std::int64_t& out,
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
  static bool number(const json& j, float& out) {
    std::int64_t w = 0;
    if (j.is_number_float())
      out = j.get<float>();
    else if (whole(j, w))
      out = static_cast<float>(w);
    else
      return false;
    return true;
  }
  static bool numbers(const json& j, float* out, std::size_t min, std::size_t max) {
    if (!j.is_array() || j.size() < min || j.size() > max) return false;
    for (std::size_t i = 0; i < j.size(); ++i)
      if (!number(j[i], out[i])) return false;
    return true;
  }

  void read_resolution(const json& j) {
    float v[2];
    if (!numbers(j, v, 2, 2) || v[0] < 1 || v[1] < 1) {
      problem("", "resolution", "expected [width, height] in pixels");
      return;
    }
    world_.camera().width = static_cast<int>(v[0]);
    world_.camera().height = static_cast<int>(v[1]);
  }

  void read_camera(const json& j) {
    if (!j.is_object()) return problem("", "camera", "expected an object");
    for (auto& [k, v] : j.items()) {
      float p[2];
      if (k == "position" && numbers(v, p, 2, 2))
        world_.camera().position = {p[0], p[1]};
      else if (float f = 0; k == "size" && number(v, f) && f > 0)
        world_.camera().size = f;
      else
        problem("", "camera." + k,
                k == "position" || k == "size" ? "bad value" : "unknown setting");
    }
  }

  using TableReader = void (Loader::*)(const std::string& name, const json& j,
                                       const std::string& setting);
  void read_table(const json& j, const std::string& key, TableReader reader) {
    if (!j.is_object()) return problem("", key, "expected an object of named entries");
    for (auto& [name, value] : j.items()) {
      // "obj{i}": {"numbers": [1, 104], "file": "art/obj{i}.png"} declares one per number.
      if (value.is_object() && value.contains("numbers")) {
        const json& r = value["numbers"];
        const std::string where = key + "." + name + ".numbers";
        // Both ends within 32 bits, so the count below cannot wrap; the loop runs by count, never
        // up to a last value that might be the type's largest.
        std::int64_t first = 0, last = 0;
        if (!r.is_array() || r.size() != 2 || !whole(r[0], first, kMaxRangeEnd) ||
            !whole(r[1], last, kMaxRangeEnd) || last < first || last - first > 100000) {
          problem("", where,
                  "expected [first, last], 32-bit whole numbers, at most 100001 of them");
          continue;
        }
        json entry = value;
        entry.erase("numbers");
        const std::int64_t count = last - first + 1;
        for (std::int64_t k = 0; k < count; ++k) {
          if (!count_asset(where) || too_many_problems()) return;
          auto one_name = expand(json(name), first + k, where);
          auto one = one_name ? expand(entry, first + k, where) : std::nullopt;
          if (!one) return;
          const std::string n = one_name->get<std::string>();
          (this->*reader)(n, *one, key + "." + n);
        }
        continue;
      }
      if (!count_asset(key + "." + name)) return;
      (this->*reader)(name, value, key + "." + name);
    }
  }

  // A file named by an asset must exist; a missing one is listed, not fatal to the rest.
  bool check_file(const std::string& file, const std::string& setting) {
    if (file.empty()) return true;
    if (catalog_.exists(file)) return true;
    problem("", setting, "missing asset file \"" + file + "\"");
    return false;
  }

  void read_picture(const std::string& name, const json& j, const std::string& setting) {
    auto p = std::make_unique<Picture>();
    p->name = name;
    if (j.is_string()) {
      p->file = j.get<std::string>();
    } else if (j.is_object()) {
      for (auto& [k, v] : j.items()) {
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
          problem("", setting + "." + k,
                  k == "file" || k == "ppu" || k == "pivot" || k == "size" ? "bad value"
                                                                           : "unknown setting");
      }
    } else {
      return problem("", setting, "expected a file name or an object");
    }
    if (!p->file.empty() && check_file(p->file, setting + ".file")) {
      if (auto size = catalog_.picture_size(p->file))
        p->width = size->first, p->height = size->second;
      else if (p->width == 0)
        problem("", setting + ".file", "not a PNG picture");
    }
    if (p->file.empty() && (p->width <= 0 || p->height <= 0))
      problem("", setting, "a picture needs a file or a size");
    // From the header alone: a picture past the bound never reaches a decoder, which might
    // not take it (a side past 2^15 overflows some; the pixels alone may pass 2 GB).
    const std::int64_t pixels = std::int64_t{p->width} * p->height;
    if (p->width > limits_.max_picture_side || p->height > limits_.max_picture_side ||
        pixels > limits_.max_picture_pixels)
      problem("", setting + (p->file.empty() ? ".size" : ".file"),
              "a picture of " + std::to_string(p->width) + " x " + std::to_string(p->height) +
                  " pixels; a scene picture is at most " +
                  std::to_string(limits_.max_picture_side) + " pixels a side and " +
                  std::to_string(limits_.max_picture_pixels / 1'000'000) + " million pixels");
    world_.assets().pictures[name] = std::move(p);
  }

  template <class T>
  void read_file_asset(Assets::Table<T>& table, const std::string& name, const json& j,
                       const std::string& setting) {
    auto a = std::make_unique<T>();
    a->name = name;
    if (j.is_string())
      a->file = j.get<std::string>();
    else if (j.is_object() && j.size() == 1 && j.contains("file") && j["file"].is_string())
      a->file = j["file"].get<std::string>();
    else if (!(j.is_object() && j.empty()))
      return problem("", setting, "expected a file name or {\"file\": ...}");
    check_file(a->file, setting);
    table[name] = std::move(a);
  }
  void read_sound(const std::string& n, const json& j, const std::string& s) {
    read_file_asset(world_.assets().sounds, n, j, s);
  }
  void read_font(const std::string& n, const json& j, const std::string& s) {
    read_file_asset(world_.assets().fonts, n, j, s);
  }

  void read_cursor(const std::string& name, const json& j, const std::string& setting) {
    auto c = std::make_unique<Cursor>();
    c->name = name;
    if (!j.is_object())
      return problem("", setting, "expected {\"picture\": ..., \"hotspot\": [x, y]}");
    for (auto& [k, v] : j.items()) {
      float f[2];
      if (k == "picture" && v.is_string()) {
        c->picture = world_.assets().picture(v.get<std::string>());
        if (!c->picture)
          problem("", setting + ".picture", "no picture named \"" + v.get<std::string>() + "\"");
      } else if (k == "hotspot" && numbers(v, f, 2, 2)) {
        c->hotspot = {f[0], f[1]};
      } else {
        problem("", setting + "." + k, "unknown setting or bad value");
      }
    }
    world_.assets().cursors[name] = std::move(c);
  }

  void read_clip(const std::string& name, const json& j, const std::string& setting) {
    auto c = std::make_unique<Clip>();
    c->name = name;
    if (!j.is_object()) return problem("", setting, "expected a clip object");
    for (auto& [k, v] : j.items()) {
      if (k == "length" && number(v, c->length))
        continue;
      else if (k == "loop" && v.is_boolean())
        c->loop = v.get<bool>();
      else if (k == "tracks" && v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i)
          read_track(*c, v[i], setting + ".tracks[" + std::to_string(i) + "]");
      } else {
        problem("", setting + "." + k, "unknown setting or bad value");
      }
    }
    if (c->length <= 0)
      for (auto& t : c->tracks)
        for (auto& key : t.keys) c->length = std::max(c->length, key.time);
    world_.assets().clips[name] = std::move(c);
  }

  void read_track(Clip& clip, const json& j, const std::string& setting) {
    static const std::pair<const char*, Clip::Property> props[] = {
        {"local_position", Clip::Property::local_position},
        {"local_scale", Clip::Property::local_scale},
        {"local_rotation", Clip::Property::local_rotation},
        {"alpha", Clip::Property::alpha},
        {"active", Clip::Property::active}};
    Clip::Track t;
    if (!j.is_object()) return problem("", setting, "expected a track object");
    bool have_property = false;
    for (auto& [k, v] : j.items()) {
      if (k == "path" && v.is_string()) {
        t.path = v.get<std::string>();
      } else if (k == "property" && v.is_string()) {
        for (auto& [pn, pv] : props)
          if (v.get<std::string>() == pn) t.property = pv, have_property = true;
        if (!have_property)
          problem("", setting + ".property", "unknown property \"" + v.get<std::string>() + "\"");
      } else if (k == "keys" && v.is_array()) {
        for (auto& key : v) {
          float f[3] = {0, 0, 0};
          Clip::Key ck;
          if (!key.is_array() || key.size() != 2 || !number(key[0], ck.time)) {
            problem("", setting + ".keys", "each key is [time, value]");
            break;
          }
          if (key[1].is_number()) {
            if (!number(key[1], f[0])) {
              problem("", setting + ".keys", "a key's value is beyond 1e9 in size");
              break;
            }
          } else if (key[1].is_boolean())
            f[0] = key[1].get<bool>() ? 1.f : 0.f;
          else if (!numbers(key[1], f, 2, 3)) {
            problem("", setting + ".keys", "a key's value is a number, true/false or [x, y(, z)]");
            break;
          }
          ck.value = {f[0], f[1], f[2]};
          t.keys.push_back(ck);
        }
      } else {
        problem("", setting + "." + k, "unknown setting or bad value");
      }
    }
    if (!have_property) problem("", setting, "a track needs a property");
    clip.tracks.push_back(std::move(t));
  }

  // --- nodes ---

  bool vec3(const json& v, Vec3& out, float fill) {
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

  void read_node(Node& n, const json& j, const std::string& path) {
    if (j.contains("name")) {
      if (j["name"].is_string())
        n.set_name(j["name"].get<std::string>());
      else
        problem(path, "name", "expected a text");
    }
    const std::string& here = path;
    for (auto& [k, v] : j.items()) {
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
        problem(here, k,
                (k == "tag" || k == "active" || k == "position" || k == "rotation" || k == "scale")
                    ? "bad value"
                    : "unknown node setting");
    }
    if (j.contains("collider")) read_collider(n, j["collider"], here);
    if (j.contains("behaviours")) read_behaviours(n, j["behaviours"], here);
    if (j.contains("children")) {
      const json& c = j["children"];
      if (!c.is_array()) return problem(here, "children", "expected a list of nodes");
      for (std::size_t i = 0; i < c.size(); ++i) read_child(n, c[i], here, i);
    }
  }

  // Paths only name nodes in messages: a long one is cut here, so a deep tree under a huge
  // name does not copy that name at every level.
  std::string child_path(const std::string& parent, const std::string& name) {
    return cut_for_message(parent == "(root)" ? name : parent + "/" + name, 600);
  }

  void read_child(Node& parent, const json& c, const std::string& parent_path, std::size_t i) {
    if (!c.is_object()) {
      problem(parent_path, "children[" + std::to_string(i) + "]", "expected a node object");
      return;
    }
    if (c.contains("repeat")) return read_repeat(parent, c, parent_path, i);
    std::string name =
        c.contains("name") && c["name"].is_string() ? c["name"].get<std::string>() : "node";
    if (!c.contains("name"))
      problem(child_path(parent_path, "children[" + std::to_string(i) + "]"), "name",
              "every node needs a name");
    Node* n = make_node(name, parent, child_path(parent_path, name));
    if (n) read_node(*n, c, child_path(parent_path, name));
  }

  // {"repeat": {"from": 0, "to": 104, "step": {"position": [0, 1.21]}, "node": {...}}}
  void read_repeat(Node& parent, const json& c, const std::string& parent_path, std::size_t i) {
    const std::string where = "children[" + std::to_string(i) + "].repeat";
    const json& r = c["repeat"];
    if (c.size() != 1 || !r.is_object() || !r.contains("node") || !r["node"].is_object() ||
        !r.contains("from") || !r.contains("to") || !r["from"].is_number_integer() ||
        !r["to"].is_number_integer()) {
      problem(parent_path, where,
              "expected {\"repeat\": {\"from\": first, \"to\": last, \"node\": {...}}}");
      return;
    }
    // Both ends within 2^30 (a copy's place is its number times the step), so the count
    // cannot wrap.
    constexpr std::int64_t kLimit = std::int64_t{1} << 30;
    std::int64_t from = 0, to = 0;
    if (!whole(r["from"], from, kLimit) || !whole(r["to"], to, kLimit) || to < from ||
        to - from > 100000)
      return problem(parent_path, where, "bad range: at most 100001 copies, \"from\" first");
    Vec3 step_pos;
    for (auto& [k, v] : r.items()) {
      if (k == "from" || k == "to" || k == "node") continue;
      if (k == "step" && v.is_object() && v.size() == 1 && v.contains("position") &&
          vec3(v["position"], step_pos, 0))
        continue;
      problem(parent_path, where + "." + k, "unknown setting or bad value");
    }
    const std::int64_t count = to - from + 1;
    for (std::int64_t copy = 0; copy < count; ++copy) {
      const std::int64_t k = from + copy;
      if (too_many_problems()) return;
      auto expanded = expand(r["node"], k, child_path(parent_path, where));
      if (!expanded) return;
      json& node = *expanded;
      if (!node.contains("name")) node["name"] = std::to_string(k);
      if (step_pos.length() > 0) {
        Vec3 base;
        if (node.contains("position")) vec3(node["position"], base, 0);
        Vec3 p = base + step_pos * static_cast<float>(k - from);
        node["position"] = {p.x, p.y, p.z};
      }
      std::string name = node["name"].is_string() ? node["name"].get<std::string>() : "node";
      Node* n = make_node(name, parent, child_path(parent_path, name));
      if (!n) return;
      read_node(*n, node, child_path(parent_path, name));
    }
  }

  // A component's settings, read through the one list it describes, as a behaviour's are.
  template <class C>
  void read_component(C& c, const char* key, const json& v, const std::string& path) {
    Fields fields;
    c.describe(fields);
    ctx_.base = &c.node();
    ctx_.node_path = path;
    auto load_one = [&](const std::string& name, const json& value) {
      ctx_.setting = std::string(key) + "." + name;
      if (const Field* f = fields.find(name))
        load_field(*f->ops, f->member, &value, ctx_);
      else
        ctx_.fail("unknown setting");
    };
    if (v.is_object()) {
      for (auto& item : v.items()) load_one(item.key(), item.value());
    } else {
      if constexpr (C::shorthand != nullptr) {
        // Written in the component's place, the value is named by the component alone.
        const Field* f = fields.find(C::shorthand);
        ctx_.setting = key;
        load_field(*f->ops, f->member, &v, ctx_);
      } else {
        problem(path, key, "expected an object of settings");
      }
    }
    ctx_.setting.clear();
    std::string why = c.settle();
    if (!why.empty()) problem(path, key, why);
  }

  void read_collider(Node& n, const json& v, const std::string& path) {
    // `true` is a collider the size of the node's picture; `false`, none.
    if (v.is_boolean()) {
      if (v.get<bool>()) n.add_collider();
      return;
    }
    if (!v.is_object()) return problem(path, "collider", "expected true, false or an object");
    read_component(n.add_collider(), "collider", v, path);
  }

  void read_behaviours(Node& n, const json& list, const std::string& path) {
    if (!list.is_array()) return problem(path, "behaviours", "expected a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const json& b = list[i];
      std::string where = "behaviours[" + std::to_string(i) + "]";
      if (!b.is_object() || !b.contains("type") || !b["type"].is_string()) {
        problem(path, where, "expected an object with a \"type\"");
        continue;
      }
      std::string type = b["type"].get<std::string>();
      const BehaviourType* t = world_.registry().find(type);
      if (!t) {
        problem(path, where, "unknown behaviour type \"" + type + "\"");
        continue;
      }
      Behaviour& beh = n.add_behaviour(*t);
      Fields fields;
      beh.describe(fields);
      ctx_.base = &n;
      ctx_.node_path = path;
      for (auto& [key, value] : b.items()) {
        if (key == "type") continue;
        ctx_.setting = type + "." + key;
        if (key == "enabled" && value.is_boolean()) {
          beh.set_enabled(value.get<bool>());
          continue;
        }
        const Field* f = fields.find(key);
        if (!f) {
          ctx_.fail("unknown setting of " + type);
          continue;
        }
        load_field(*f->ops, f->member, &value, ctx_);
      }
      ctx_.setting.clear();
    }
  }

  // Each behaviour's own look at its settings once every reference is in place.
  void check_behaviours(Node& root) {
    root.visit([this](Node& n) {
      for (auto& b : n.behaviours()) {
        std::string why = b->check();
        if (!why.empty()) problem(n.parent() ? n.path() : "(root)", b->type().name, why);
      }
    });
  }

  void resolve_references(Node& root) {
    for (auto& r : ctx_.refs) {
      Node* target = resolve_path(root, *r.base, r.path);
      if (!target) {
        problem(r.node_path, r.setting, "no node at \"" + r.path + "\"");
        continue;
      }
      if (r.ops && r.ops->accepts && !r.ops->accepts(*target)) {
        problem(r.node_path, r.setting,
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
  world.proofs().offer(
      read_text_file(file.parent_path() / ProofRecord::kFileName, file_caps::kScene).value_or(""));
  return load_scene_text(world, *text, file.string(), file.parent_path(), catalog, limits);
}

}  // namespace lodge
