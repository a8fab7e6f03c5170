#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for download tests, and pictures to serve from it.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stb_image_write.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/images.hpp"

namespace lodge::test {

inline std::vector<std::uint8_t> encode(const Image& img, bool jpeg) {
  std::vector<std::uint8_t> out;
  auto sink = [](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
    v->insert(v->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  };
  if (jpeg)
    stbi_write_jpg_to_func(sink, &out, img.width, img.height, 4, img.rgba.data(), 95);
  else
    stbi_write_png_to_func(sink, &out, img.width, img.height, 4, img.rgba.data(), img.width * 4);
  return out;
}

// Two flat halves, left red and right blue, which survive JPEG well enough to be recognised.
inline Image halves() {
  Image img{16, 8, {}};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      std::uint8_t px[4] = {x < 8 ? std::uint8_t(230) : std::uint8_t(20), 20,
                            x < 8 ? std::uint8_t(20) : std::uint8_t(230), 255};
      img.rgba.insert(img.rgba.end(), px, px + 4);
    }
  return img;
}

// A small HTTP/1.1 server on 127.0.0.1, one thread per connection. "/slow" never answers, so
// a client has to give up on its own; everything else answers from the table at once.
class LocalServer {
 public:
  struct Answer {
    int status;
    std::string body;
    std::string extra_headers;
  };
  explicit LocalServer(std::map<std::string, Answer> answers) : answers_(std::move(answers)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
    port_ = ntohs(a.sin_port);
    if (pipe(stop_) != 0) ADD_FAILURE() << "no pipe";
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~LocalServer() {
    char c = 1;
    if (write(stop_[1], &c, 1) != 1) ADD_FAILURE() << "cannot stop the server";
    acceptor_.join();
    for (auto& t : connections_) t.join();
    close(listener_);
    close(stop_[0]);
    close(stop_[1]);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int requests() const { return requests_; }

 private:
  // Waits for `fd` or the stop pipe; false when stopping.
  bool wait_for(int fd) {
    pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    return poll(p, 2, -1) > 0 && !(p[1].revents & POLLIN);
  }
  void accept_loop() {
    while (wait_for(listener_)) {
      int c = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) connections_.emplace_back([this, c] { serve(c); });
    }
  }
  void serve(int c) {
    std::string req;
    char buf[1024];
    while (req.find("\r\n\r\n") == std::string::npos && wait_for(c)) {
      ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0) break;
      req.append(buf, static_cast<std::size_t>(n));
    }
    ++requests_;
    std::string path = req.substr(4, req.find(' ', 4) - 4);  // "GET /path HTTP/1.1"
    if (path == "/slow") {
      wait_for(stop_[0]);
    } else {
      auto it = answers_.find(path);
      Answer a = it != answers_.end() ? it->second : Answer{404, "no such file", ""};
      std::string head = "HTTP/1.1 " + std::to_string(a.status) +
                         " X\r\nContent-Length: " + std::to_string(a.body.size()) + "\r\n" +
                         a.extra_headers + "Connection: close\r\n\r\n";
      std::string all = head + a.body;
      for (std::size_t done = 0; done < all.size();) {
        ssize_t n = write(c, all.data() + done, all.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
    }
    close(c);
  }

  std::map<std::string, Answer> answers_;
  int listener_ = -1;
  int port_ = 0;
  int stop_[2] = {-1, -1};
  std::atomic<int> requests_{0};
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // touched by the acceptor only, until it is joined
};

}  // namespace lodge::test
