#pragma once

#include <string>
#include <string_view>

namespace lodge {

// Opens a web address for the player: the system's browser on the desktop, a new tab from the
// hosting page on the web. Only http and https addresses are ever opened.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when the address was refused or could not be opened.
  virtual bool open(const std::string& url) = 0;
};

// An http or https address with a host and nothing that could break out of a command line or
// a page script: no spaces, quotes, angle brackets, backslashes or control characters.
inline bool is_web_address(std::string_view url) {
  std::string_view rest;
  if (url.substr(0, 7) == "http://")
    rest = url.substr(7);
  else if (url.substr(0, 8) == "https://")
    rest = url.substr(8);
  else
    return false;
  if (rest.empty() || rest.front() == '/' || rest.front() == ':') return false;
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' ||
        c == '`')
      return false;
  }
  return true;
}

}  // namespace lodge
