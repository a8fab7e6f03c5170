#pragma once

#include "engine/assets.hpp"

namespace lodge {

// Sound output: one voice per sound-table entry, each with its clip, volume, pitch and loop.
class Audio {
 public:
  using Voice = int;
  virtual ~Audio() = default;
  virtual Voice create_voice(const SoundClip* clip, float volume, float pitch, bool loop) = 0;
  // Stops the voice and lets a later `create_voice` reuse its number: every new run makes the
  // whole sound table again, and a long session must not pile up voices.
  virtual void release(Voice voice) = 0;
  // Starts the voice from the beginning, also when it is already playing.
  virtual void play(Voice voice) = 0;
  virtual void stop(Voice voice) = 0;
  virtual bool is_playing(Voice voice) const = 0;
  // Pauses or resumes all audio output at once.
  virtual void set_paused(bool paused) = 0;
  virtual bool paused() const = 0;
  virtual void vibrate() = 0;
};

}  // namespace lodge
