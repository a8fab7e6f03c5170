#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/http.hpp"

namespace lodge {

// Downloads where there is no network (`lodge run`): a script says what each address answers,
// and the answer comes at the next delivery, between frames, as a real download's would. An
// address nobody answers fails as a network error. Pictures are read for their size only:
// headless runs draw nothing.
class StandInHttp : public Http {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    bool network_error = false;
  };

  using Http::decode_picture;
  using Http::get;
  Request get(const std::string& url, Done done, std::size_t max_bytes) override;
  void cancel(Request request) override;
  std::size_t deliver() override;
  std::optional<std::pair<int, int>> picture_size(
      std::span<const std::uint8_t> bytes) const override;
  std::shared_ptr<const Picture> decode_picture(std::span<const std::uint8_t> bytes, Vec2 pivot,
                                                float pixels_per_unit, int max_side) override;

  // What `url` answers from now on (requests still waiting included).
  void answer(const std::string& url, Answer a) { answers_[url] = std::move(a); }
  // Every address asked for, in order.
  const std::vector<std::string>& requested() const { return requested_; }

 private:
  struct Pending {
    Request id;
    std::string url;
    std::size_t max_bytes;
    Done done;
  };
  std::map<std::string, Answer> answers_;
  std::vector<Pending> pending_;
  std::vector<std::string> requested_;
  Request next_ = 1;
};

}  // namespace lodge
