#include "app/headless_session.hpp"

#include <stdlib.h>

#include <string>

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
    : log_(options.echo), storage_(options.data_dir), world_(log_, registry, options.seed) {
  Services services;
  services.storage = &storage_;
  services.audio = &audio_;
  world_.set_services(services);
}

}  // namespace lodge
