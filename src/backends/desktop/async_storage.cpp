#include "backends/desktop/async_storage.hpp"

namespace lodge {

AsyncStorage::AsyncStorage(Storage& inner, Log* log)
    : inner_(inner), log_(log), worker_([this] { run(); }) {}

AsyncStorage::~AsyncStorage() {
  flush();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
  report_failures();
}

void AsyncStorage::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stop_ || !pending_.empty(); });
    if (pending_.empty()) return;  // stopping, and nothing left to write
    auto it = pending_.begin();
    writing_ = it->first;
    writing_bytes_ = std::move(it->second);
    pending_.erase(it);
    lock.unlock();
    const bool ok = inner_.write(writing_, writing_bytes_);
    lock.lock();
    if (!ok) failed_.push_back(writing_);
    writing_.clear();
    writing_bytes_.clear();
    changed_.notify_all();
  }
}

void AsyncStorage::report_failures() {
  std::vector<std::string> failed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    failed.swap(failed_);
  }
  if (log_)
    for (const auto& name : failed)
      log_->error("storage: could not save " + name + " in " + inner_.describe() +
                  (inner_.exists(name) ? "; the previous file is kept"
                                       : "; there is no earlier file to keep"));
}

void AsyncStorage::flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return pending_.empty() && writing_.empty(); });
}

bool AsyncStorage::exists(std::string_view name) const {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.count(name) || writing_ == name) return true;
  }
  return inner_.exists(name);
}

std::optional<std::vector<std::uint8_t>> AsyncStorage::read(std::string_view name) const {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = pending_.find(name); it != pending_.end()) return it->second;
    if (writing_ == name) return writing_bytes_;
  }
  return inner_.read(name);
}

bool AsyncStorage::write(std::string_view name, const std::vector<std::uint8_t>& bytes) {
  bool earlier_failed = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& f : failed_) earlier_failed = earlier_failed || f == name;
  }
  report_failures();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_[std::string(name)] = bytes;
  }
  changed_.notify_all();
  return !earlier_failed;
}

bool AsyncStorage::remove(std::string_view name) {
  flush();
  report_failures();
  return inner_.remove(name);
}

bool AsyncStorage::rename(std::string_view from, std::string_view to) {
  flush();
  report_failures();
  return inner_.rename(from, to);
}

}  // namespace lodge
