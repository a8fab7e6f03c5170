#pragma once

#include <string>

#include "platform/url_opener.hpp"

namespace lodge {

// Opens web addresses with the system's opener (xdg-open). The address is handed over as one
// argument of a program started directly, never through a shell, so nothing in it is ever
// read as a command.
class SystemOpener : public UrlOpener {
 public:
  explicit SystemOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
  bool open(const std::string& url) override;

 private:
  std::string program_;
};

}  // namespace lodge
