#include "session/session.hpp"

#include "platform/http.hpp"
#include "platform/mobile_kit.hpp"
#include "platform/page.hpp"

namespace lodge {

Session::Session(const BehaviourRegistry& registry, Log& log, const Services& services,
                 std::uint32_t seed)
    : registry_(&registry), log_(&log), services_(services), seed_(seed) {
  make_world();
}

void Session::make_world() {
  if (world_) {
    world_->end_run();  // while every service is still there to let go of
    world_.reset();     // the old run goes wholly before the new one starts
    if (between_runs_) between_runs_();
  }
  world_ = std::make_unique<World>(*log_, *registry_, seed_);
  world_->set_services(services_);
}

SceneLoadResult Session::load(const std::filesystem::path& scene, const AssetCatalog* catalog) {
  scene_ = scene;
  catalog_ = catalog;
  // The world made with the session is still untouched for the first scene; later ones get a
  // fresh world.
  if (loaded_) make_world();
  loaded_ = true;
  return load_scene(*world_, scene, catalog);
}

SceneLoadResult Session::restart() {
  make_world();
  return load_scene(*world_, scene_, catalog_);
}

void Session::deliver() {
  // The page's first: the site it names is known before a download that routes by it.
  if (services_.page) services_.page->deliver();
  if (services_.kit) services_.kit->deliver(world_->time());
  if (services_.http) services_.http->deliver();
}

bool Session::quit_requested() const {
  return services_.kit && services_.kit->quit_requested();
}

void Session::step(float dt) {
  if (quit_requested()) return;
  deliver();
  world_->step(dt);
  if (!world_->new_run_requested()) return;
  log_->info("a new run");
  SceneLoadResult r = restart();
  for (const SceneProblem& p : r.problems) log_->error(p.text());
}

}  // namespace lodge
