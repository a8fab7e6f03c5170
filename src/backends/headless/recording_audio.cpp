#include "backends/headless/recording_audio.hpp"

#include <algorithm>

namespace lodge {

Audio::Voice RecordingAudio::create_voice(const SoundClip* clip, float volume, float pitch,
                                          bool loop) {
  auto free =
      std::find_if(voices_.begin(), voices_.end(), [](const VoiceState& v) { return v.released; });
  if (free != voices_.end()) {
    *free = {clip, volume, pitch, loop};
    return static_cast<Voice>(free - voices_.begin());
  }
  voices_.push_back({clip, volume, pitch, loop});
  return static_cast<Voice>(voices_.size() - 1);
}

void RecordingAudio::release(Voice v) {
  if (v < 0 || static_cast<std::size_t>(v) >= voices_.size()) return;
  VoiceState& s = voices_[static_cast<std::size_t>(v)];
  s.playing = false;
  s.released = true;
}

std::string RecordingAudio::name_of(Voice v) const {
  const SoundClip* c = voices_[static_cast<std::size_t>(v)].clip;
  return c ? c->name : std::string();
}

void RecordingAudio::play(Voice v) {
  if (v < 0 || static_cast<std::size_t>(v) >= voices_.size()) return;
  voices_[static_cast<std::size_t>(v)].playing = true;
  events_.push_back({Event::play, name_of(v)});
}

void RecordingAudio::stop(Voice v) {
  if (v < 0 || static_cast<std::size_t>(v) >= voices_.size()) return;
  voices_[static_cast<std::size_t>(v)].playing = false;
  events_.push_back({Event::stop, name_of(v)});
}

bool RecordingAudio::is_playing(Voice v) const {
  return v >= 0 && static_cast<std::size_t>(v) < voices_.size() &&
         voices_[static_cast<std::size_t>(v)].playing;
}

void RecordingAudio::set_paused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  events_.push_back({paused ? Event::pause : Event::resume, {}});
}

std::size_t RecordingAudio::plays(std::string_view sound) const {
  return static_cast<std::size_t>(
      std::count_if(events_.begin(), events_.end(),
                    [&](const Event& e) { return e.kind == Event::play && e.sound == sound; }));
}

}  // namespace lodge
