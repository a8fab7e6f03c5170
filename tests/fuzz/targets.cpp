#include "targets.hpp"

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/behaviours.hpp"
#include "app/script.hpp"
#include "app/script_commands.hpp"
#include "backends/common/memory_log.hpp"
#include "backends/desktop/picture_decoder.hpp"
#include "engine/scene_loader.hpp"
#include "engine/scene_value.hpp"
#include "engine/world.hpp"
#include "game/save_data.hpp"

namespace lodge::fuzz {

void save_reader(const std::uint8_t* data, std::size_t size) {
  auto d = decode_save({data, size});
  if (!d) return;
  auto again = decode_save(encode_save(d.value()));
  // A save that reads must survive its own round trip unchanged.
  if (!again || !(again.value() == d.value())) std::abort();
}

void scene_loader(const std::uint8_t* data, std::size_t size) {
  static const BehaviourRegistry registry = [] {
    BehaviourRegistry r;
    register_behaviours(r);
    return r;
  }();
  MemoryLog log;
  World world(log, registry);
  std::string text(reinterpret_cast<const char*>(data), size);
  // The scene's reader (its own text type, the indentation left out) takes exactly the texts
  // nlohmann's parser takes.
  {
    SceneDocument doc;
    SceneDocument::Failure failure;
    if (doc.parse(text, failure) != nlohmann::json::accept(text)) std::abort();
  }
  // Asset files are looked for in a folder that holds none.
  auto r = load_scene_text(world, text, "scene.json", "/nonexistent-fuzz-scene");
  if (!r.ok()) return;
  for (int i = 0; i < 3; ++i) world.step();
}

void script_parser(const std::uint8_t* data, std::size_t size) {
  static const ScriptCommands commands = [] {
    ScriptCommands c;
    register_script_commands(c);
    return c;
  }();
  parse_script(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.lodge", commands);
}

void icon_decoder(const std::uint8_t* data, std::size_t size) {
  DecodeLimits limits;
  limits.max_side = 1024;
  auto img = decode_png_or_jpeg({data, size}, limits);
  if (!img) return;
  if (img->width <= 0 || img->height <= 0 || img->width > 1024 || img->height > 1024 ||
      img->rgba.size() != static_cast<std::size_t>(img->width) * img->height * 4)
    std::abort();
}

}  // namespace lodge::fuzz
