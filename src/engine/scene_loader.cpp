#include "engine/scene_loader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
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

namespace {

// Replaces "{i}" in every text of a template by the index.
json substitute(const json& j, const std::string& index) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    for (std::size_t at = s.find("{i}"); at != std::string::npos; at = s.find("{i}", at)) {
      s.replace(at, 3, index);
      at += index.size();
    }
    return s;
  }
  if (j.is_array()) {
    json out = json::array();
    for (auto& e : j) out.push_back(substitute(e, index));
    return out;
  }
  if (j.is_object()) {
    json out = json::object();
    for (auto& [k, v] : j.items()) out[k] = substitute(v, index);
    return out;
  }
  return j;
}

class Loader {
 public:
  Loader(World& world, std::string file, const AssetCatalog& catalog)
      : world_(world), file_(std::move(file)), catalog_(catalog) {
    ctx_.assets = &world.assets();
    ctx_.error = [this](const std::string& node, const std::string& setting,
                        const std::string& message) { problem(node, setting, message); };
  }

  SceneLoadResult run(const std::string& text) {
    json doc;
    try {
      // Read through a view, as every other JSON text of the game is: one parser in the web
      // module instead of one per kind of input.
      doc = json::parse(std::string_view(text));
    } catch (const json::parse_error& e) {
      report_parse_error(text, e);
      return std::move(result_);
    } catch (const json::exception& e) {
      // A number beyond any type, such as 1e400, fails the parse as out of range.
      problem("", "", std::string("not a readable JSON file: ") + e.what());
      return std::move(result_);
    }
    std::vector<std::string> where;
    vet(doc, where);
    if (!result_.ok()) return std::move(result_);
    if (!doc.is_object()) {
      problem("", "", "a scene file holds one JSON object");
      return std::move(result_);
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
      return std::move(result_);
    }
    auto root = world_.make_detached("root");
    read_node(*root, doc["root"], "(root)");
    resolve_references(*root);
    if (result_.ok()) check_behaviours(*root);
    if (result_.ok()) world_.replace_root(std::move(root));
    return std::move(result_);
  }

 private:
  void problem(const std::string& node, const std::string& setting, const std::string& message) {
    result_.problems.push_back({file_, node, setting, message});
  }

  static constexpr int kMaxDepth = 256;
  // Hundreds of times the largest game scene, and still a few hundred megabytes at most.
  static constexpr std::size_t kMaxNodes = 250'000;
  // Larger than any position, size or time a scene means; far inside every type it becomes.
  static constexpr double kMaxMagnitude = 1e9;

  // One look over the whole document before anything is read: every fractional number is
  // finite and fits any type it may become, and nothing nests deeper than a scene ever does,
  // so no later step can overflow a conversion or the stack. (Whole numbers are checked by
  // the settings that read them, which can name the node.)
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
        if (result_.problems.size() > 100) return;
      }
    } else if (j.is_array()) {
      for (std::size_t i = 0; i < j.size(); ++i) {
        where.push_back("[" + std::to_string(i) + "]");
        vet(j[i], where);
        where.pop_back();
        if (result_.problems.size() > 100) return;
      }
    }
  }

  // Every node the file makes passes here, so a file cannot ask for more than the cap.
  Node* make_node(const std::string& name, Node& parent, const std::string& path) {
    if (++nodes_made_ > kMaxNodes) {
      if (nodes_made_ == kMaxNodes + 1)
        problem(path, "", "the scene makes more than " + std::to_string(kMaxNodes) + " nodes");
      return nullptr;
    }
    return &world_.create_node(name, &parent);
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

  bool numbers(const json& j, float* out, std::size_t min, std::size_t max) {
    if (!j.is_array() || j.size() < min || j.size() > max) return false;
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return false;
      out[i] = j[i].get<float>();
    }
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
      else if (k == "size" && v.is_number() && v.get<float>() > 0)
        world_.camera().size = v.get<float>();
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
        // Read in 64 bits: neither the check nor the loop may overflow and run on.
        if (!r.is_array() || r.size() != 2 || !r[0].is_number_integer() ||
            !r[1].is_number_integer() || r[1].get<std::int64_t>() < r[0].get<std::int64_t>() ||
            r[1].get<std::int64_t>() - r[0].get<std::int64_t>() > 100000) {
          problem("", key + "." + name + ".numbers", "expected [first, last]");
          continue;
        }
        json entry = value;
        entry.erase("numbers");
        for (std::int64_t i = r[0].get<std::int64_t>(); i <= r[1].get<std::int64_t>(); ++i) {
          json one = substitute(json(name), std::to_string(i));
          (this->*reader)(one.get<std::string>(), substitute(entry, std::to_string(i)),
                          key + "." + one.get<std::string>());
        }
        continue;
      }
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
        else if (k == "ppu" && v.is_number() && v.get<float>() > 0)
          p->pixels_per_unit = v.get<float>();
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
      if (k == "length" && v.is_number())
        c->length = v.get<float>();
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
          if (!key.is_array() || key.size() != 2 || !key[0].is_number()) {
            problem("", setting + ".keys", "each key is [time, value]");
            break;
          }
          ck.time = key[0].get<float>();
          if (key[1].is_number())
            f[0] = key[1].get<float>();
          else if (key[1].is_boolean())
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
    if (v.is_number()) {
      // A single number: the z angle for rotations, a uniform factor for scales.
      out = {fill == 0 ? 0 : v.get<float>(), fill == 0 ? 0 : v.get<float>(), v.get<float>()};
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

  std::string child_path(const std::string& parent, const std::string& name) {
    return parent == "(root)" ? name : parent + "/" + name;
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
    // Read wide and bounded, so neither the check nor the count can overflow and run on.
    constexpr std::int64_t kLimit = std::int64_t{1} << 30;
    auto bounded = [](const json& v, std::int64_t& out) {
      if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        out = static_cast<std::int64_t>(std::min<std::uint64_t>(u, kLimit + 1));
      } else {
        out = v.get<std::int64_t>();
      }
      return out >= -kLimit && out <= kLimit;
    };
    std::int64_t from = 0, to = 0;
    if (!bounded(r["from"], from) || !bounded(r["to"], to) || to < from || to - from > 100000)
      return problem(parent_path, where, "bad range");
    Vec3 step_pos;
    for (auto& [k, v] : r.items()) {
      if (k == "from" || k == "to" || k == "node") continue;
      if (k == "step" && v.is_object() && v.size() == 1 && v.contains("position") &&
          vec3(v["position"], step_pos, 0))
        continue;
      problem(parent_path, where + "." + k, "unknown setting or bad value");
    }
    for (std::int64_t k = from; k <= to; ++k) {
      json node = substitute(r["node"], std::to_string(k));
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
  std::size_t nodes_made_ = 0;
  std::string file_;
  const AssetCatalog& catalog_;
  LoadContext ctx_;
  SceneLoadResult result_;
};

}  // namespace

SceneLoadResult load_scene_text(World& world, const std::string& text, const std::string& file,
                                const fs::path& dir, const AssetCatalog* catalog) {
  world.scene_dir = dir.string();
  if (catalog) return Loader(world, file, *catalog).run(text);
  FolderCatalog folder(dir);
  return Loader(world, file, folder).run(text);
}

SceneLoadResult load_scene(World& world, const fs::path& scene, const AssetCatalog* catalog) {
  std::error_code ec;
  fs::path file = fs::is_directory(scene, ec) ? scene / "scene.json" : scene;
  auto text = read_text_file(file);
  if (!text) return {{{file.string(), "", "", "cannot open the scene file"}}};
  return load_scene_text(world, *text, file.string(), file.parent_path(), catalog);
}

}  // namespace lodge
