#include "backends/web/web_audio.hpp"

#include <algorithm>
#include <cmath>

#include "backends/web/web_js.hpp"

namespace lodge {

int WebAudio::clip_id(const std::string& file) {
  if (file.empty()) return -1;
  auto it = clips_.find(file);
  if (it != clips_.end()) return it->second;
  clip_files_.push_back(file);
  int id = static_cast<int>(clip_files_.size());
  clips_[file] = id;
  return id;
}

void WebAudio::fetch(int id, const std::string& file) {
  // The page fetches each clip once, however often this asks.
  const ManifestCatalog::File* f = manifest_ ? manifest_->find(file) : nullptr;
  lodge_web_clip_load(id, (f && !f->url.empty() ? f->url : file).c_str());
}

void WebAudio::fetch_all() {
  if (!manifest_) return;
  for (auto& [file, f] : manifest_->files())
    if (f.width == 0 && (file.ends_with(".wav") || file.ends_with(".ogg")))
      fetch(clip_id(file), file);
}

Audio::Voice WebAudio::create_voice(const SoundClip* clip, float volume, float pitch, bool loop) {
  int c = clip ? clip_id(clip->file) : -1;
  Voice id;
  if (!free_voices_.empty()) {
    id = free_voices_.back();
    free_voices_.pop_back();
    voice_clips_[static_cast<std::size_t>(id)] = c;
  } else {
    id = static_cast<Voice>(voice_clips_.size());
    voice_clips_.push_back(c);
  }
  float p = std::isfinite(pitch) && pitch > 0 ? std::clamp(pitch, 0.25f, 4.0f) : 1.0f;
  float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  lodge_web_voice_set(id, c, v, p, loop ? 1 : 0);
  return id;
}

void WebAudio::play(Voice voice) {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voice_clips_.size()) return;
  int c = voice_clips_[static_cast<std::size_t>(voice)];
  if (c == kReleased) return;
  if (c > 0) fetch(c, clip_files_[static_cast<std::size_t>(c - 1)]);
  lodge_web_voice_play(voice);
}

void WebAudio::release(Voice voice) {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voice_clips_.size()) return;
  if (voice_clips_[static_cast<std::size_t>(voice)] == kReleased) return;
  lodge_web_voice_stop(voice);
  voice_clips_[static_cast<std::size_t>(voice)] = kReleased;
  free_voices_.push_back(voice);
}

void WebAudio::stop(Voice voice) {
  lodge_web_voice_stop(voice);
}

bool WebAudio::is_playing(Voice voice) const {
  return lodge_web_voice_playing(voice) != 0;
}

void WebAudio::set_paused(bool paused) {
  paused_ = paused;
  lodge_web_audio_pause(paused ? 1 : 0);
}

void WebAudio::vibrate() {}  // a page has no motor to ask

void WebAudio::unlock() {
  lodge_web_audio_unlock();
}

}  // namespace lodge
