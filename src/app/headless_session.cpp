#include "app/headless_session.hpp"

#include <stdlib.h>

#include <string>

#include "platform/http.hpp"

namespace lodge {

namespace fs = std::filesystem;

TempFolder::TempFolder(const char* prefix) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) return;
  // mkdtemp picks a name nobody else holds and makes the folder in one step, so two runs at
  // the same time never share a data folder.
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

HeadlessSession::HeadlessSession(const BehaviourRegistry& registry, const Options& options)
    : log_(options.echo),
      storage_(options.in_memory
                   ? std::unique_ptr<Storage>(std::make_unique<MemoryStorage>())
                   : std::make_unique<FolderStorage>(options.data_dir, options.durable)),
      http_(options.http ? options.http : &standin_http_) {
  Services services;
  services.storage = storage_.get();
  services.audio = &audio_;
  services.opener = &opener_;
  services.http = http_;
  services.screenshots = &screenshots_;
  if (options.build == BuildKind::phone) services.kit = &kit_;
  if (options.build == BuildKind::web) services.page = &page_, services.portal = &page_;
  services.build = options.build;
  session_ = std::make_unique<Session>(registry, log_, services, options.seed);
  session_->set_between_runs([this] {
    kit_.restart();
    page_.restart();
    screenshots_.restart();
  });
}

void HeadlessSession::step() {
  if (session_->quit_requested()) return;
  session_->step();
  // As a drawn frame's capture would, the captures come once the frame is over.
  screenshots_.take();
}

SceneLoadResult HeadlessSession::load(const fs::path& scene) {
  return session_->load(scene);
}

SceneLoadResult HeadlessSession::restart() {
  return session_->restart();
}

}  // namespace lodge
