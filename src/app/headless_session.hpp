#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>

#include "backends/common/folder_storage.hpp"
#include "backends/common/memory_log.hpp"
#include "backends/common/standin_kit.hpp"
#include "backends/headless/memory_storage.hpp"
#include "backends/headless/recording_audio.hpp"
#include "backends/headless/recording_opener.hpp"
#include "backends/headless/standin_http.hpp"
#include "backends/headless/standin_page.hpp"
#include "backends/headless/standin_screenshots.hpp"
#include "engine/registry.hpp"
#include "engine/scene_loader.hpp"
#include "engine/world.hpp"
#include "session/session.hpp"

namespace lodge {

// A fresh, uniquely named folder under the system's temporary folder, removed with its
// contents when this goes.
class TempFolder {
 public:
  // `prefix` starts the folder's name ("lodge-test").
  explicit TempFolder(const char* prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Empty when the folder could not be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// One world on the headless backends: the log kept in memory (and echoed when asked), storage
// in a folder (or in memory), audio that records what played.
class HeadlessSession {
 public:
  struct Options {
    std::filesystem::path data_dir;  // ignored when `in_memory`
    std::uint32_t seed = 5489u;
    std::ostream* echo = nullptr;        // where log lines are echoed as they come, if anywhere
    BuildKind build = BuildKind::other;  // which build the game believes it runs as
    bool durable = true;  // saves reach the disk before they count (not for a throwaway folder)
    // Real downloads, if the caller has them to give; otherwise a script says what each
    // address answers (StandInHttp).
    Http* http = nullptr;
    // The game's files in memory, gone with the session: for a run whose files nobody keeps.
    bool in_memory = false;
  };

  HeadlessSession(const BehaviourRegistry& registry, const Options& options);
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  World& world() { return session_->world(); }
  // One frame of 1/60 s: first what the page, the kit and the downloads have brought back
  // since the last frame, then the world's step, then the captures asked for during it. Once
  // the game has asked to quit, no frame runs any more.
  void step();
  bool quit_requested() const { return kit_.quit_requested(); }
  // Loads a scene into the world and remembers it for restarts.
  SceneLoadResult load(const std::filesystem::path& scene);
  // Ends this run and starts the game again on the same data folder, as a player quitting
  // and coming back would: a fresh world, the same scene, whatever the last run saved. The
  // log and the sound record go on across runs.
  SceneLoadResult restart();
  MemoryLog& log() { return log_; }
  RecordingAudio& audio() { return audio_; }
  Storage& storage() { return *storage_; }
  RecordingOpener& opener() { return opener_; }
  // The phone kit's stand-in; the game sees it on the phone build only.
  StandInKit& kit() { return kit_; }
  // The hosting page's stand-in; the game sees it on the web build only.
  StandInPage& page() { return page_; }
  // The screen captures' stand-in: a script says what the next one brings.
  StandInScreenshots& screenshots() { return screenshots_; }
  // The downloads' stand-in, when the session was given no real downloads; else null.
  StandInHttp* http_standin() { return http_ == &standin_http_ ? &standin_http_ : nullptr; }

 private:
  // Declared before the world, which uses them until it goes.
  MemoryLog log_;
  RecordingAudio audio_;
  std::unique_ptr<Storage> storage_;
  RecordingOpener opener_;
  StandInKit kit_;
  StandInPage page_;
  StandInHttp standin_http_;
  StandInScreenshots screenshots_;
  Http* http_;
  std::unique_ptr<Session> session_;  // last: its world goes first
};

}  // namespace lodge
