#include "backends/desktop/mixer_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "backends/desktop/loaded_library.hpp"
#include "platform/log.hpp"

namespace lodge {

// SDL2_mixer and the codecs under it (Vorbis, FLAC, MP3, Opus, MIDI with its synthesiser: a
// few dozen libraries) are opened when the first sound plays, not with the window. Its
// functions are looked up by name from the library's stable ABI.
struct MixerAudio::Mixer {
  LoadedLibrary library;
  decltype(&Mix_Init) init = nullptr;
  decltype(&Mix_Quit) quit = nullptr;
  decltype(&Mix_OpenAudio) open_audio = nullptr;
  decltype(&Mix_CloseAudio) close_audio = nullptr;
  decltype(&Mix_AllocateChannels) allocate_channels = nullptr;
  decltype(&Mix_Volume) volume = nullptr;
  decltype(&Mix_LoadWAV_RW) load_wav_rw = nullptr;
  decltype(&Mix_FreeChunk) free_chunk = nullptr;
  decltype(&Mix_QuerySpec) query_spec = nullptr;
  decltype(&Mix_QuickLoad_RAW) quick_load_raw = nullptr;
  decltype(&Mix_PlayChannelTimed) play_channel_timed = nullptr;
  decltype(&Mix_Pause) pause = nullptr;
  decltype(&Mix_Resume) resume = nullptr;
  decltype(&Mix_HaltChannel) halt_channel = nullptr;
  decltype(&Mix_Playing) playing = nullptr;
  decltype(&Mix_PauseMusic) pause_music = nullptr;
  decltype(&Mix_ResumeMusic) resume_music = nullptr;

  // The error, or "" once every function is there.
  std::string open() {
    if (!library.open("libSDL2_mixer-2.0.so.0")) return library.error();
    library.bind(init, "Mix_Init");
    library.bind(quit, "Mix_Quit");
    library.bind(open_audio, "Mix_OpenAudio");
    library.bind(close_audio, "Mix_CloseAudio");
    library.bind(allocate_channels, "Mix_AllocateChannels");
    library.bind(volume, "Mix_Volume");
    library.bind(load_wav_rw, "Mix_LoadWAV_RW");
    library.bind(free_chunk, "Mix_FreeChunk");
    library.bind(query_spec, "Mix_QuerySpec");
    library.bind(quick_load_raw, "Mix_QuickLoad_RAW");
    library.bind(play_channel_timed, "Mix_PlayChannelTimed");
    library.bind(pause, "Mix_Pause");
    library.bind(resume, "Mix_Resume");
    library.bind(halt_channel, "Mix_HaltChannel");
    library.bind(playing, "Mix_Playing");
    library.bind(pause_music, "Mix_PauseMusic");
    library.bind(resume_music, "Mix_ResumeMusic");
    return library.complete()
               ? ""
               : "SDL2_mixer is older than the sound needs (" + library.error() + ")";
  }
};

// A decoded clip in the device's format; a pitched copy owns its resampled bytes.
struct MixerAudio::Chunk {
  const Mixer* mixer = nullptr;
  Mix_Chunk* chunk = nullptr;
  std::vector<Uint8> bytes;
  ~Chunk() {
    if (chunk) mixer->free_chunk(chunk);
  }
};

MixerAudio::MixerAudio(Log& log) : log_(&log) {}

bool MixerAudio::has_device() {
  open_device();
  return open_;
}

void MixerAudio::open_device() {
  if (tried_) return;
  tried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_->warning(std::string("audio: no sound device (") + SDL_GetError() +
                  "); the game runs silent");
    return;
  }
  subsystem_ = true;
  mixer_ = std::make_unique<Mixer>();
  if (std::string why = mixer_->open(); !why.empty()) {
    mixer_.reset();
    log_->warning("audio: SDL2_mixer cannot be opened (" + why + "); the game runs silent");
    return;
  }
  mixer_->init(MIX_INIT_OGG);
  if (mixer_->open_audio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    // The audio subsystem is closed at exit, not now: closing it after a failed open takes
    // about a tenth of a second, which the frame would wait for.
    log_->warning(std::string("audio: no sound device (") + SDL_GetError() +
                  "); the game runs silent");
    return;
  }
  open_ = true;
  // The voices made before the device was open get their channels and volumes now.
  mixer_->allocate_channels(static_cast<int>(voices_.size()));
  for (std::size_t i = 0; i < voices_.size(); ++i)
    mixer_->volume(static_cast<int>(i), voices_[i].volume);
}

MixerAudio::~MixerAudio() {
  if (open_) {
    mixer_->halt_channel(-1);
    voices_.clear();
    chunks_.clear();
    mixer_->close_audio();
  }
  if (!subsystem_) return;
  if (mixer_) mixer_->quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // The library stays mapped: SDL's audio thread is gone, nothing of it runs any more.
}

std::shared_ptr<MixerAudio::Chunk> MixerAudio::load(const SoundClip* clip, float pitch) {
  if (!open_ || !clip || clip->file.empty()) return nullptr;
  std::string file = (folder_ / clip->file).string();
  std::string key = file + "@" + std::to_string(pitch);
  if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;

  auto c = std::make_shared<Chunk>();
  c->mixer = mixer_.get();
  std::shared_ptr<Chunk> base = pitch == 1 ? c : load(clip, 1);
  if (pitch == 1) {
    c->chunk = mixer_->load_wav_rw(SDL_RWFromFile(file.c_str(), "rb"), 1);
    if (!c->chunk) log_->error("audio: cannot load " + file + ": " + SDL_GetError());
  } else if (base && base->chunk) {
    // SDL_mixer has no pitch control: a pitched voice plays a copy resampled as if the clip
    // had been recorded at `pitch` times the device's rate, which shifts pitch and length
    // together as a sped-up tape does.
    int freq = 0, channels = 0;
    Uint16 format = 0;
    mixer_->query_spec(&freq, &format, &channels);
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
        c->chunk = mixer_->quick_load_raw(c->bytes.data(), static_cast<Uint32>(c->bytes.size()));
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
  // A released voice's channel first: the channel count stays that of the largest sound table.
  auto free =
      std::find_if(voices_.begin(), voices_.end(), [](const VoiceData& d) { return d.released; });
  Voice id;
  if (free != voices_.end()) {
    *free = std::move(v);
    id = static_cast<Voice>(free - voices_.begin());
  } else {
    voices_.push_back(std::move(v));
    id = static_cast<Voice>(voices_.size() - 1);
    if (open_) mixer_->allocate_channels(static_cast<int>(voices_.size()));
  }
  if (open_) mixer_->volume(id, voices_[static_cast<std::size_t>(id)].volume);
  return id;
}

void MixerAudio::release(Voice voice) {
  if (!valid(voice)) return;
  if (open_) mixer_->halt_channel(voice);
  VoiceData& v = voices_[static_cast<std::size_t>(voice)];
  v = VoiceData{};
  v.released = true;
}

void MixerAudio::play(Voice voice) {
  if (!valid(voice)) return;
  VoiceData& v = voices_[voice];
  v.playing = true;
  open_device();
  if (!open_) return;
  if (!v.loaded) {
    v.chunk = load(v.clip, v.pitch);
    v.loaded = true;
  }
  if (!v.chunk) return;
  // Playing on the voice's own channel stops what it played before: a restart.
  if (mixer_->play_channel_timed(voice, v.chunk->chunk, v.loop ? -1 : 0, -1) >= 0 && paused_)
    mixer_->pause(voice);
}

void MixerAudio::stop(Voice voice) {
  if (!valid(voice)) return;
  voices_[voice].playing = false;
  if (open_) mixer_->halt_channel(voice);
}

bool MixerAudio::is_playing(Voice voice) const {
  if (!valid(voice)) return false;
  const VoiceData& v = voices_[voice];
  if (!open_ || !v.chunk) return v.playing;
  return mixer_->playing(voice) != 0;
}

void MixerAudio::set_paused(bool paused) {
  paused_ = paused;
  if (!open_) return;
  if (paused)
    mixer_->pause(-1), mixer_->pause_music();
  else
    mixer_->resume(-1), mixer_->resume_music();
}

}  // namespace lodge
