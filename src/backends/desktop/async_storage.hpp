#pragma once

// Saves written off the frame thread. The game saves after almost every step; on a busy disk
// one flushed write takes milliseconds, up to half a frame. Here a write only hands the bytes
// over: a writer thread keeps the latest bytes of each file and replaces the file through the
// storage it wraps, whole or not at all, as before. Reads see the newest bytes at once.
// Renames and removals, and the end of the session, wait until every write is done.

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.hpp"
#include "platform/storage.hpp"

namespace lodge {

class AsyncStorage : public Storage {
 public:
  // `inner` must outlive this; `log` hears of a write that failed (on the next call here).
  AsyncStorage(Storage& inner, Log* log);
  ~AsyncStorage() override;
  AsyncStorage(const AsyncStorage&) = delete;
  AsyncStorage& operator=(const AsyncStorage&) = delete;

  bool exists(std::string_view name) const override;
  std::optional<std::vector<std::uint8_t>> read(std::string_view name) const override;
  // Hands the bytes over. False when an earlier write of this file has failed since the last
  // call: the caller learns of a full disk at its next save, as late as a write off the
  // frame thread allows.
  bool write(std::string_view name, const std::vector<std::uint8_t>& bytes) override;
  bool remove(std::string_view name) override;
  bool rename(std::string_view from, std::string_view to) override;
  std::string describe() const override { return inner_.describe(); }
  std::string obstacle(std::string_view name) const override { return inner_.obstacle(name); }

  // Returns once every write handed over so far is on disk (or has failed).
  void flush();

 private:
  void run();
  void report_failures();

  Storage& inner_;
  Log* log_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> pending_;  // latest per file
  std::string writing_;                                                    // the file being written
  std::vector<std::uint8_t> writing_bytes_;
  std::vector<std::string> failed_;
  bool stop_ = false;
  std::thread worker_;  // last: it starts once everything above is ready
};

}  // namespace lodge
