#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/headless_session.hpp"
#include "backends/common/memory_log.hpp"
#include "backends/desktop/mixer_audio.hpp"

namespace lodge::test {
namespace {

namespace fs = std::filesystem;

// The fixture clip: 0.1 s of a tone, then 0.3 s of silence.
constexpr int kRate = 44100;
constexpr int kBlipFrames = kRate / 10;

// What the disk driver wrote: 16-bit stereo frames at 44.1 kHz, as the device was opened.
struct Output {
  std::vector<std::int16_t> left;
  // Stretches of sound: start and length in frames. Gaps shorter than 10 ms (a sine crossing
  // zero) do not split one.
  struct Burst {
    std::size_t start, length;
    int peak;
  };
  std::vector<Burst> bursts(std::size_t from = 0) const {
    std::vector<Burst> out;
    std::size_t quiet = 0;
    for (std::size_t i = from; i < left.size(); ++i) {
      int v = std::abs(static_cast<int>(left[i]));
      if (v > 300) {
        if (out.empty() || quiet > kRate / 100)
          out.push_back({i, 1, v});
        else
          out.back().length = i - out.back().start + 1,
          out.back().peak = std::max(out.back().peak, v);
        quiet = 0;
      } else {
        ++quiet;
      }
    }
    return out;
  }
};

// Sound through SDL's disk driver into a file of this test's own, so what was heard can be
// read back. The driver writes at the pace of real playback.
struct DiskAudio : ::testing::Test {
  TempFolder dir{"lodge-audio-test"};
  fs::path raw = dir.path() / "out.raw";
  MemoryLog log;
  std::unique_ptr<MixerAudio> audio;
  SoundClip wav{"blip", "blip.wav"}, ogg{"blip_ogg", "blip.ogg"};

  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    audio = std::make_unique<MixerAudio>(log);
    audio->set_folder(LODGE_FIXTURES_DIR "/desktop");
    ASSERT_TRUE(audio->has_device()) << (log.lines().empty() ? "" : log.lines()[0].text);
  }
  void TearDown() override { audio.reset(); }

  Output output() const {
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Output o;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
      std::int16_t s;
      std::memcpy(&s, &bytes[i], 2);
      o.left.push_back(s);
    }
    return o;
  }
  // Waits (at most a few seconds) for a condition that playback makes true.
  template <class F>
  bool eventually(F f, int ms = 4000) {
    for (int t = 0; t < ms; t += 10) {
      if (f()) return true;
      SDL_Delay(10);
    }
    return f();
  }
  void wait_ms(int ms) { SDL_Delay(static_cast<Uint32>(ms)); }
};

TEST_F(DiskAudio, WavAndOggClipsPlayOnceToTheirEnd) {
  // A lossy codec smears the tone's hard end into the silence a little.
  for (auto [clip, spread] : {std::pair{&wav, 0.05}, std::pair{&ogg, 0.15}}) {
    std::size_t before = output().left.size();
    Audio::Voice v = audio->create_voice(clip, 1, 1, false);
    audio->play(v);
    EXPECT_TRUE(audio->is_playing(v)) << clip->file;
    ASSERT_TRUE(eventually([&] { return !audio->is_playing(v); })) << clip->file;
    ASSERT_TRUE(eventually([&] { return output().left.size() > before + kRate / 2; }));
    auto bursts = output().bursts(before);
    ASSERT_EQ(bursts.size(), 1u) << clip->file;
    EXPECT_NEAR(static_cast<double>(bursts[0].length), kBlipFrames, kBlipFrames * spread)
        << clip->file;
  }
  EXPECT_TRUE(log.lines().empty());
}

// A clip of `tone_frames` of a 440 Hz tone, then `silence_frames` of silence, as a 16-bit mono
// WAV file.
void write_blip(const fs::path& file, int tone_frames, int silence_frames) {
  const int frames = tone_frames + silence_frames;
  auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<char*>(&v), 4); };
  auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<char*>(&v), 2); };
  std::ofstream o(file, std::ios::binary);
  o.write("RIFF", 4);
  u32(o, 36 + static_cast<std::uint32_t>(frames) * 2);
  o.write("WAVEfmt ", 8);
  u32(o, 16), u16(o, 1), u16(o, 1), u32(o, kRate), u32(o, kRate * 2), u16(o, 2), u16(o, 16);
  o.write("data", 4);
  u32(o, static_cast<std::uint32_t>(frames) * 2);
  for (int i = 0; i < frames; ++i)
    u16(o, static_cast<std::uint16_t>(static_cast<std::int16_t>(
               i < tone_frames ? 16000 * std::sin(2 * M_PI * 440 * i / kRate) : 0)));
}

TEST_F(DiskAudio, PlayingAgainRestartsTheVoiceInsteadOfLayeringACopy) {
  // Three seconds of silence after the tone: the voice is surely still playing when the
  // replay comes, however busy the machine.
  write_blip(dir.path() / "blip_long.wav", kBlipFrames, kRate * 3);
  audio->set_folder(dir.path());
  SoundClip long_blip{"blip_long", "blip_long.wav"};
  Audio::Voice v = audio->create_voice(&long_blip, 1, 1, false);
  audio->play(v);
  // Past the tone, into the silence: a replay now must bring the tone back.
  ASSERT_TRUE(eventually([&] {
    auto b = output().bursts();
    return b.size() == 1 && output().left.size() > b[0].start + kBlipFrames * 2;
  }));
  ASSERT_TRUE(audio->is_playing(v));
  audio->play(v);
  EXPECT_EQ(Mix_Playing(-1), 1) << "one voice, one channel";
  // The replayed tone, heard whole: waited for by the output, not by the clock.
  ASSERT_TRUE(eventually([&] {
    auto b = output().bursts();
    return b.size() == 2 && output().left.size() > b[1].start + kBlipFrames * 2;
  }));
  auto bursts = output().bursts();
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_NEAR(static_cast<double>(bursts[1].length), kBlipFrames, kBlipFrames * 0.05);
  audio->stop(v);
}

TEST_F(DiskAudio, StopSilencesALoopAtOnce) {
  Audio::Voice v = audio->create_voice(&wav, 1, 1, true);
  audio->play(v);
  ASSERT_TRUE(eventually([&] { return output().bursts().size() >= 2; })) << "it loops";
  audio->stop(v);
  EXPECT_FALSE(audio->is_playing(v));
  // What the device had already mixed, and the file's buffer, may still come after the stop.
  std::size_t at = output().left.size() + 4096;
  wait_ms(600);
  EXPECT_TRUE(output().bursts(at).empty());
}

// A new run's sound table takes the old run's voices: a released loop falls silent, and the
// voice given its channel plays with its own volume, not the one it replaced.
TEST_F(DiskAudio, AReleasedVoiceFallsSilentAndTheNextVoiceTakesItsChannel) {
  Audio::Voice loop = audio->create_voice(&wav, 1, 1, true);
  audio->play(loop);
  ASSERT_TRUE(eventually([&] { return output().bursts().size() >= 2; })) << "it loops";
  const double loud = static_cast<double>(output().bursts()[0].peak);
  audio->release(loop);
  EXPECT_FALSE(audio->is_playing(loop));
  std::size_t at = output().left.size() + 4096;
  wait_ms(600);
  ASSERT_TRUE(output().bursts(at).empty()) << "the released loop stopped";

  Audio::Voice quiet = audio->create_voice(&wav, 0.25f, 1, false);
  EXPECT_EQ(quiet, loop) << "the released number is given again";
  at = output().left.size();
  audio->play(quiet);
  ASSERT_TRUE(eventually([&] { return !audio->is_playing(quiet); }));
  wait_ms(100);
  auto bursts = output().bursts(at);
  ASSERT_EQ(bursts.size(), 1u) << "it plays once: the loop flag went with the old voice";
  EXPECT_NEAR(bursts[0].peak / loud, 0.25, 0.03);
}

TEST_F(DiskAudio, GlobalPauseHoldsEveryVoiceAndThoseStartedDuringIt) {
  Audio::Voice loop = audio->create_voice(&wav, 1, 1, true);
  Audio::Voice once = audio->create_voice(&ogg, 1, 1, false);
  audio->play(loop);
  ASSERT_TRUE(eventually([&] { return !output().bursts().empty(); }));
  audio->set_paused(true);
  EXPECT_TRUE(audio->paused());
  audio->play(once);
  std::size_t at = output().left.size() + 4096;
  wait_ms(700);
  EXPECT_TRUE(output().bursts(at).empty()) << "paused output is silent";
  EXPECT_TRUE(audio->is_playing(loop)) << "a paused voice is still playing";
  EXPECT_TRUE(audio->is_playing(once));
  std::size_t resumed = output().left.size();
  audio->set_paused(false);
  EXPECT_TRUE(eventually([&] { return !output().bursts(resumed).empty(); }));
}

TEST_F(DiskAudio, VolumeAndPitchBelongToEachVoice) {
  Audio::Voice full = audio->create_voice(&wav, 1, 1, false);
  Audio::Voice quiet_high = audio->create_voice(&wav, 0.25f, 2, false);
  audio->play(full);
  ASSERT_TRUE(eventually([&] { return !audio->is_playing(full); }));
  audio->play(quiet_high);
  ASSERT_TRUE(eventually([&] { return !audio->is_playing(quiet_high); }));
  wait_ms(100);
  auto bursts = output().bursts();
  ASSERT_EQ(bursts.size(), 2u);
  // Twice the pitch plays in half the time; a quarter of the volume gives a quarter the peak.
  EXPECT_NEAR(static_cast<double>(bursts[1].length), kBlipFrames / 2.0, kBlipFrames * 0.05);
  EXPECT_NEAR(bursts[1].peak / static_cast<double>(bursts[0].peak), 0.25, 0.03);
}

TEST(SilentAudio, NoDeviceMeansSilenceSaidOnceAndVoicesThatStillKeepTheirState) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  MemoryLog log;
  {
    MixerAudio audio(log);
    EXPECT_FALSE(audio.has_device());
    SoundClip clip{"blip", "blip.wav"};
    Audio::Voice a = audio.create_voice(&clip, 1, 1, false);
    Audio::Voice b = audio.create_voice(nullptr, 1, 1, true);
    audio.play(a);
    audio.play(b);
    EXPECT_TRUE(audio.is_playing(a));
    audio.stop(a);
    EXPECT_FALSE(audio.is_playing(a));
    EXPECT_TRUE(audio.is_playing(b));
    audio.set_paused(true);
    EXPECT_TRUE(audio.paused());
    audio.vibrate();
    EXPECT_FALSE(audio.is_playing(99)) << "an unknown voice is quietly not playing";
  }
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find("the game runs silent"), std::string::npos);
}

}  // namespace
}  // namespace lodge::test
