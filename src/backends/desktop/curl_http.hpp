#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "backends/desktop/images.hpp"
#include "platform/http.hpp"

namespace lodge {

// Downloads on libcurl in a thread of their own; finished requests wait in a queue until the
// frame loop calls `deliver`, so callbacks always run on the frame thread, between frames.
// Nothing of libcurl is loaded until the first download is asked for.
class CurlHttp : public Http {
 public:
  struct Options {
    std::chrono::milliseconds timeout{15000};  // the whole request
    std::chrono::milliseconds connect_timeout{5000};
    std::size_t max_bytes = 16u << 20;  // a larger answer is cut off and fails
  };

  explicit CurlHttp(PictureStore& pictures) : CurlHttp(pictures, Options{}) {}
  CurlHttp(PictureStore& pictures, Options options);
  // Requests still under way are dropped; their callbacks never run.
  ~CurlHttp() override;
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  using Http::decode_picture;
  using Http::get;
  Request get(const std::string& url, Done done, std::size_t max_bytes) override;
  void cancel(Request request) override;
  std::shared_ptr<const Picture> decode_picture(std::span<const std::uint8_t> bytes, Vec2 pivot,
                                                float pixels_per_unit, int max_side) override;
  std::optional<std::pair<int, int>> picture_size(
      std::span<const std::uint8_t> bytes) const override;

  // Runs the callbacks of the requests that have finished; returns how many ran.
  std::size_t deliver() override;
  // Blocks until a finished request waits for `deliver`, or `limit` passes. For scripts and
  // tests, which have no frame loop to keep turning.
  bool wait_for_result(std::chrono::milliseconds limit);
  // Requests whose callback has not run yet.
  std::size_t pending() const { return callbacks_.size(); }

 private:
  struct Job {
    Request id;
    std::string url;
    std::size_t max_bytes;
  };
  struct Result {
    Request id;
    Response response;
  };
  void work();
  // Opens libcurl and starts the worker, the first time a download is asked for; false when
  // downloads cannot be made (`unavailable_` says why).
  bool start();

  struct Curl;
  PictureStore* pictures_;
  Options options_;
  std::unique_ptr<Curl> curl_;
  bool started_ = false;
  std::string unavailable_;
  void* multi_ = nullptr;                        // the CURLM handle, kept out of this header
  std::unordered_map<Request, Done> callbacks_;  // frame thread only
  Request next_ = 1;

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> inbox_;
  std::deque<Result> outbox_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace lodge
