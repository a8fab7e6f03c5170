#pragma once

#include <map>
#include <string>
#include <vector>

#include "backends/web/web_js.hpp"
#include "engine/asset_catalog.hpp"
#include "platform/audio.hpp"

namespace lodge {

// WebAudio: one voice per sound-table entry, each a buffer source through its own gain. A
// clip is fetched and decoded the first time one of its voices plays (the music track must not
// hold up the first frame); the browser allows sound only after the player's first tap, which
// the session passes on with `unlock`.
class WebAudio : public Audio {
 public:
  explicit WebAudio(const ManifestCatalog* manifest) : manifest_(manifest) {}
  // Where each clip is served: the packaged list names an Ogg copy of a WAV.
  void set_manifest(const ManifestCatalog* manifest) { manifest_ = manifest; }

  Voice create_voice(const SoundClip* clip, float volume, float pitch, bool loop) override;
  void release(Voice voice) override;
  void play(Voice voice) override;
  void stop(Voice voice) override;
  bool is_playing(Voice voice) const override;
  void set_paused(bool paused) override;
  bool paused() const override { return paused_; }
  void vibrate() override;

  void unlock();
  // Sound silenced while the game is held (the phone turned upright), whatever the game's own
  // pause: letting go brings back only what the game had playing.
  void hold(bool on) { lodge_web_audio_hold(on ? 1 : 0); }
  // Every sound file of the package, fetched ahead of need (decoded once sound is allowed).
  void fetch_all();

 private:
  int clip_id(const std::string& file);
  void fetch(int id, const std::string& file);

  const ManifestCatalog* manifest_;
  std::map<std::string, int> clips_;
  std::vector<std::string> clip_files_;  // by id - 1
  // Each voice's clip id: -1 for none, kReleased for a number free to be given again.
  static constexpr int kReleased = -2;
  std::vector<int> voice_clips_;
  std::vector<Voice> free_voices_;  // released numbers, given to the next voices made
  bool paused_ = false;
};

}  // namespace lodge
