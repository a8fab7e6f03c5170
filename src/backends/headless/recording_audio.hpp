#pragma once

#include <string>
#include <vector>

#include "platform/audio.hpp"

namespace lodge {

// Audio with no device: remembers every voice and what was played and stopped, in order.
// A voice counts as playing from its play until its stop (clip lengths are not known here).
class RecordingAudio : public Audio {
 public:
  struct Event {
    enum Kind { play, stop, pause, resume, vibrate } kind;
    std::string sound;  // the clip's name, empty for pause, resume and vibrate
  };
  struct VoiceState {
    const SoundClip* clip;
    float volume, pitch;
    bool loop;
    bool playing = false;
    bool released = false;  // its number is free for the next voice made
  };

  Voice create_voice(const SoundClip* clip, float volume, float pitch, bool loop) override;
  void release(Voice voice) override;
  void play(Voice voice) override;
  void stop(Voice voice) override;
  bool is_playing(Voice voice) const override;
  void set_paused(bool paused) override;
  bool paused() const override { return paused_; }
  void vibrate() override { events_.push_back({Event::vibrate, {}}); }

  const std::vector<Event>& events() const { return events_; }
  // Every voice number handed out so far, released ones included.
  const std::vector<VoiceState>& voices() const { return voices_; }
  // How many times a sound of that name was started.
  std::size_t plays(std::string_view sound) const;

 private:
  std::string name_of(Voice v) const;
  std::vector<VoiceState> voices_;
  std::vector<Event> events_;
  bool paused_ = false;
};

}  // namespace lodge
