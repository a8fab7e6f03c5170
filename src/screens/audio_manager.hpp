#pragma once

#include <string>
#include <vector>

#include "engine/behaviour.hpp"
#include "platform/audio.hpp"

namespace lodge {

// One named entry of the sound table.
struct Sound {
  std::string name;
  const SoundClip* clip = nullptr;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  Audio::Voice source = -1;  // made when the table is created; not a scene setting

  void describe(Fields& f) {
    f.add("name", name).add("clip", clip).add("volume", volume).add("pitch", pitch);
    f.add("loop", loop);
  }
};

// The sound table: every sound of the game, played and stopped by name. Each entry has its
// own voice, so a sound never overlaps itself: playing it again restarts it.
class AudioManager : public Behaviour {
 public:
  static constexpr const char* type_name = "AudioManager";
  std::vector<Sound> sounds;

  void describe(Fields& f) override { f.add("sounds", sounds); }
  void awake() override;
  // The sounds of a run end with it: the music of a finished game must not play on over the
  // next run's title.
  void on_destroy() override;
  void Play_Sound(const std::string& name);
  void Stop_Sound(const std::string& name);

 private:
  Sound* find(const std::string& name);
};

}  // namespace lodge
