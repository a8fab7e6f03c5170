#include "screens/audio_manager.hpp"

#include "engine/world.hpp"

namespace lodge {

void AudioManager::awake() {
  Audio* audio = world().services().audio;
  if (!audio) return;
  for (Sound& s : sounds) s.source = audio->create_voice(s.clip, s.volume, s.pitch, s.loop);
}

void AudioManager::on_destroy() {
  Audio* audio = world().services().audio;
  if (!audio) return;
  for (Sound& s : sounds) {
    if (s.source < 0) continue;
    if (audio->is_playing(s.source)) audio->stop(s.source);
    audio->release(s.source);
    s.source = -1;
  }
}

Sound* AudioManager::find(const std::string& name) {
  for (Sound& s : sounds)
    if (s.name == name) return &s;
  world().log().warning("Sound:" + name + "not found!");
  return nullptr;
}

void AudioManager::Play_Sound(const std::string& name) {
  Sound* s = find(name);
  Audio* audio = world().services().audio;
  if (s && audio && s->source >= 0) audio->play(s->source);
}

void AudioManager::Stop_Sound(const std::string& name) {
  Sound* s = find(name);
  Audio* audio = world().services().audio;
  if (s && audio && s->source >= 0) audio->stop(s->source);
}

}  // namespace lodge
