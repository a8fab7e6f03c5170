#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"

namespace lodge {

// A picture as the scene declares it. Pixel size comes from the file (or the scene when the
// file is not there yet); world size is pixels / pixels_per_unit.
struct Picture {
  std::string name;
  std::string file;  // relative to the scene folder
  int width = 0, height = 0;
  float pixels_per_unit = 100;
  Vec2 pivot{0.5f, 0.5f};  // 0..1 from the bottom-left corner

  Vec2 world_size() const {
    return {static_cast<float>(width) / pixels_per_unit,
            static_cast<float>(height) / pixels_per_unit};
  }
  // Centre of the picture relative to the node's origin, in the node's units.
  Vec2 center_offset() const {
    Vec2 s = world_size();
    return {(0.5f - pivot.x) * s.x, (0.5f - pivot.y) * s.y};
  }
};

struct SoundClip {
  std::string name;
  std::string file;
};

struct Font {
  std::string name;
  std::string file;
};

struct Cursor {
  std::string name;
  const Picture* picture = nullptr;
  Vec2 hotspot;  // pixels from the picture's top-left corner
};

// A keyframed animation of a node and its descendants. Values between keys are linear.
struct Clip {
  enum class Property { local_position, local_scale, local_rotation, alpha, active };
  struct Key {
    float time = 0;
    Vec3 value;  // alpha and active use x
  };
  struct Track {
    std::string path;  // relative to the animated node; empty for the node itself
    Property property = Property::local_position;
    std::vector<Key> keys;
  };
  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<Track> tracks;
};

// Everything a scene declares by name. Entries are stable in memory while the world lives.
class Assets {
 public:
  template <class T>
  using Table = std::map<std::string, std::unique_ptr<T>, std::less<>>;

  Table<Picture> pictures;
  Table<SoundClip> sounds;
  Table<Font> fonts;
  Table<Cursor> cursors;
  Table<Clip> clips;

  template <class T>
  static const T* find(const Table<T>& table, std::string_view name) {
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.get();
  }
  const Picture* picture(std::string_view n) const { return find(pictures, n); }
  const SoundClip* sound(std::string_view n) const { return find(sounds, n); }
  const Font* font(std::string_view n) const { return find(fonts, n); }
  const Cursor* cursor(std::string_view n) const { return find(cursors, n); }
  const Clip* clip(std::string_view n) const { return find(clips, n); }
};

}  // namespace lodge
