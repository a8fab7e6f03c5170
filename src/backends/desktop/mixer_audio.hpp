#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio.hpp"

struct Mix_Chunk;

namespace lodge {

class Log;

// Sound on SDL2_mixer. Each voice owns one mixer channel, so playing a voice again restarts it
// instead of layering a copy, and its volume never touches another voice. Clips are WAV or
// OGG files, decoded whole when their first voice is made. The device and the mixer library
// are opened when the first sound plays. With no sound device the game runs silent, said once
// in the log, and voices keep their playing state as if heard.
class MixerAudio : public Audio {
 public:
  explicit MixerAudio(Log& log);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  // Where clip files are found: the scene's folder. Set before the scene wakes.
  void set_folder(std::filesystem::path folder) { folder_ = std::move(folder); }
  // Whether a device plays the sounds: opened now if it was not yet.
  bool has_device();

  Voice create_voice(const SoundClip* clip, float volume, float pitch, bool loop) override;
  void release(Voice voice) override;
  void play(Voice voice) override;
  void stop(Voice voice) override;
  bool is_playing(Voice voice) const override;
  void set_paused(bool paused) override;
  bool paused() const override { return paused_; }
  void vibrate() override {}  // no motor on a desktop

 private:
  struct Mixer;
  struct Chunk;
  struct VoiceData {
    // The clip is read when the voice first plays, not when the sound table is made: a game
    // with a long music track must not wait for it before its first frame.
    const SoundClip* clip = nullptr;
    float pitch = 1;
    bool loaded = false;
    std::shared_ptr<Chunk> chunk;  // null: a silent voice
    int volume = 128;
    bool loop = false;
    bool playing = false;   // only used without a device
    bool released = false;  // the channel is free for the next voice made
  };
  std::shared_ptr<Chunk> load(const SoundClip* clip, float pitch);
  bool valid(Voice v) const {
    return v >= 0 && static_cast<std::size_t>(v) < voices_.size() &&
           !voices_[static_cast<std::size_t>(v)].released;
  }

  void open_device();

  Log* log_;
  std::filesystem::path folder_;
  std::unique_ptr<Mixer> mixer_;
  bool tried_ = false;  // the device was asked for, opened or not
  bool open_ = false;
  bool subsystem_ = false;  // SDL's audio subsystem is up, opened device or not
  bool paused_ = false;
  std::unordered_map<std::string, std::shared_ptr<Chunk>> chunks_;  // by "file@pitch"
  std::vector<VoiceData> voices_;
};

}  // namespace lodge
