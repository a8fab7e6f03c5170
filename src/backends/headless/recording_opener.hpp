#pragma once

#include <string>
#include <vector>

#include "platform/url_opener.hpp"

namespace lodge {

// Opens nothing; remembers every address it was asked to open and whether it took it.
class RecordingOpener : public UrlOpener {
 public:
  struct Request {
    std::string url;
    bool accepted;
  };
  bool open(const std::string& url) override {
    bool ok = is_web_address(url);
    requests_.push_back({url, ok});
    return ok;
  }
  const std::vector<Request>& requests() const { return requests_; }

 private:
  std::vector<Request> requests_;
};

}  // namespace lodge
