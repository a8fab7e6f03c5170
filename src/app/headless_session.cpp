#include "app/headless_session.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/http.hpp"

namespace lodge {

namespace fs = std::filesystem;

TempFolder::TempFolder(const char* prefix, bool in_memory) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) return;
  const char* tmpdir = std::getenv("TMPDIR");
  if (in_memory && !(tmpdir && *tmpdir) && fs::is_directory("/dev/shm", ec) &&
      access("/dev/shm", W_OK | X_OK) == 0)
    base = "/dev/shm";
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
      storage_(options.data_dir, options.durable),
      http_(options.http ? options.http : &standin_http_),
      registry_(&registry),
      seed_(options.seed),
      build_(options.build) {
  make_world();
}

void HeadlessSession::make_world() {
  world_.reset();  // the old run goes wholly before the new one starts
  kit_.restart();
  page_.restart();
  world_ = std::make_unique<World>(log_, *registry_, seed_);
  Services services;
  services.storage = &storage_;
  services.audio = &audio_;
  services.opener = &opener_;
  services.http = http_;
  if (build_ == BuildKind::phone) services.kit = &kit_;
  if (build_ == BuildKind::web) services.page = &page_, services.portal = &page_;
  services.build = build_;
  world_->set_services(services);
}

void HeadlessSession::step() {
  if (quit_requested()) return;
  if (build_ == BuildKind::phone) kit_.deliver(world_->time());
  http_->deliver();
  world_->step(World::kFrameSeconds);
}

SceneLoadResult HeadlessSession::load(const fs::path& scene) {
  scene_ = scene;
  return load_scene(*world_, scene);
}

SceneLoadResult HeadlessSession::restart() {
  make_world();
  return load_scene(*world_, scene_);
}

}  // namespace lodge
