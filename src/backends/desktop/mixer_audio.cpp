#include "backends/desktop/mixer_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/log.hpp"

namespace lodge {

// A decoded clip in the device's format; a pitched copy owns its resampled bytes.
struct MixerAudio::Chunk {
  Mix_Chunk* chunk = nullptr;
  std::vector<Uint8> bytes;
  ~Chunk() {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

MixerAudio::MixerAudio(Log& log) : log_(&log) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_->warning(std::string("audio: no sound device (") + SDL_GetError() +
                  "); the game runs silent");
    return;
  }
  subsystem_ = true;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    // The audio subsystem is closed at exit, not now: closing it after a failed open takes
    // about a tenth of a second, which the first frame would wait for.
    log_->warning(std::string("audio: no sound device (") + Mix_GetError() +
                  "); the game runs silent");
    return;
  }
  open_ = true;
  Mix_AllocateChannels(0);
}

MixerAudio::~MixerAudio() {
  if (open_) {
    Mix_HaltChannel(-1);
    voices_.clear();
    chunks_.clear();
    Mix_CloseAudio();
  }
  if (!subsystem_) return;
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<MixerAudio::Chunk> MixerAudio::load(const SoundClip* clip, float pitch) {
  if (!open_ || !clip || clip->file.empty()) return nullptr;
  std::string file = (folder_ / clip->file).string();
  std::string key = file + "@" + std::to_string(pitch);
  if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;

  auto c = std::make_shared<Chunk>();
  std::shared_ptr<Chunk> base = pitch == 1 ? c : load(clip, 1);
  if (pitch == 1) {
    c->chunk = Mix_LoadWAV(file.c_str());
    if (!c->chunk) log_->error("audio: cannot load " + file + ": " + Mix_GetError());
  } else if (base && base->chunk) {
    // SDL_mixer has no pitch control: a pitched voice plays a copy resampled as if the clip
    // had been recorded at `pitch` times the device's rate, which shifts pitch and length
    // together as a sped-up tape does.
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    SDL_AudioCVT cvt;
    int from = std::max(1, static_cast<int>(std::lround(static_cast<float>(freq) * pitch)));
    if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), from, format,
                          static_cast<Uint8>(channels), freq) >= 0) {
      cvt.len = static_cast<int>(base->chunk->alen);
      c->bytes.assign(static_cast<std::size_t>(cvt.len) * std::max(cvt.len_mult, 1), 0);
      std::copy_n(base->chunk->abuf, base->chunk->alen, c->bytes.begin());
      cvt.buf = c->bytes.data();
      if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
        c->bytes.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
        c->chunk = Mix_QuickLoad_RAW(c->bytes.data(), static_cast<Uint32>(c->bytes.size()));
      }
    }
    if (!c->chunk) log_->error("audio: cannot change the pitch of " + file);
  }
  if (!c->chunk) c = nullptr;
  chunks_[key] = c;
  return c;
}

Audio::Voice MixerAudio::create_voice(const SoundClip* clip, float volume, float pitch, bool loop) {
  VoiceData v;
  // Out-of-range pitches would make copies of absurd length; the table's values stay near 1.
  float p = std::isfinite(pitch) && pitch > 0 ? std::clamp(pitch, 0.25f, 4.0f) : 1.0f;
  v.clip = clip;
  v.pitch = std::fabs(p - 1) < 1e-3f ? 1.0f : p;
  v.volume = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  v.loop = loop;
  voices_.push_back(std::move(v));
  auto id = static_cast<Voice>(voices_.size() - 1);
  if (open_) {
    Mix_AllocateChannels(static_cast<int>(voices_.size()));
    Mix_Volume(id, voices_.back().volume);
  }
  return id;
}

void MixerAudio::play(Voice voice) {
  if (!valid(voice)) return;
  VoiceData& v = voices_[voice];
  v.playing = true;
  if (!open_) return;
  if (!v.loaded) {
    v.chunk = load(v.clip, v.pitch);
    v.loaded = true;
  }
  if (!v.chunk) return;
  // Playing on the voice's own channel stops what it played before: a restart.
  if (Mix_PlayChannel(voice, v.chunk->chunk, v.loop ? -1 : 0) >= 0 && paused_) Mix_Pause(voice);
}

void MixerAudio::stop(Voice voice) {
  if (!valid(voice)) return;
  voices_[voice].playing = false;
  if (open_) Mix_HaltChannel(voice);
}

bool MixerAudio::is_playing(Voice voice) const {
  if (!valid(voice)) return false;
  const VoiceData& v = voices_[voice];
  if (!open_ || !v.chunk) return v.playing;
  return Mix_Playing(voice) != 0;
}

void MixerAudio::set_paused(bool paused) {
  paused_ = paused;
  if (!open_) return;
  if (paused)
    Mix_Pause(-1), Mix_PauseMusic();
  else
    Mix_Resume(-1), Mix_ResumeMusic();
}

}  // namespace lodge
