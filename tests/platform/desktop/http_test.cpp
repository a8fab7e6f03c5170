#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stb_image_write.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "platform/desktop/curl_http.hpp"

namespace lodge::test {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> encode(const Image& img, bool jpeg) {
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
Image halves() {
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

// A port on 127.0.0.1 with nobody listening.
int closed_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

struct HttpTest : ::testing::Test {
  std::string png_bytes;
  std::unique_ptr<LocalServer> server;
  PictureStore store;
  std::unique_ptr<CurlHttp> http;

  HttpTest() {
    auto png = encode(halves(), false);
    png_bytes.assign(png.begin(), png.end());
    server = std::make_unique<LocalServer>(std::map<std::string, LocalServer::Answer>{
        {"/list.json", {200, R"([{"Gameurl":"https://a.test/"}])", ""}},
        {"/icon.png", {200, png_bytes, "Content-Type: image/png\r\n"}},
        {"/moved", {302, "", "Location: /list.json\r\n"}},
        {"/big", {200, std::string(5000, 'x'), ""}},
    });
    CurlHttp::Options o;
    o.timeout = 400ms;
    o.max_bytes = 4096;
    http = std::make_unique<CurlHttp>(store, o);
  }

  // Turns the frame loop until every request has answered, as the game's loop would.
  void settle() {
    for (int i = 0; i < 500 && http->pending() > 0; ++i) {
      http->wait_for_result(20ms);
      http->deliver();
    }
    EXPECT_EQ(http->pending(), 0u);
  }
};

TEST_F(HttpTest, AnswersArriveOnTheFrameThreadWithStatusBodyOrReason) {
  struct Case {
    std::string url;
    int status;
    std::string body;
    const char* error;  // part of the reason, or empty when an answer came
  } cases[] = {
      {server->url("/list.json"), 200, R"([{"Gameurl":"https://a.test/"}])", ""},
      {server->url("/moved"), 200, R"([{"Gameurl":"https://a.test/"}])", ""},
      {server->url("/gone"), 404, "no such file", ""},
      {server->url("/slow"), 0, "", "timed out"},
      {"http://127.0.0.1:" + std::to_string(closed_port()) + "/x", 0, "", "onnect"},
      {server->url("/big"), 0, "", "larger than"},
      {"file:///etc/hostname", 0, "", "not an http"},
  };
  std::map<std::string, Http::Response> got;
  std::thread::id frame_thread = std::this_thread::get_id();
  for (auto& c : cases)
    http->get(c.url, [&, url = c.url](const Http::Response& r) {
      EXPECT_EQ(std::this_thread::get_id(), frame_thread);
      EXPECT_FALSE(got.count(url)) << "answered twice";
      got[url] = r;
    });
  EXPECT_TRUE(got.empty()) << "nothing is answered before the frame loop asks";
  settle();
  for (auto& c : cases) {
    ASSERT_TRUE(got.count(c.url)) << c.url;
    const Http::Response& r = got[c.url];
    EXPECT_EQ(r.status, c.status) << c.url;
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), c.body) << c.url;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.url << ": " << r.error;
    EXPECT_EQ(r.ok(), c.status == 200) << c.url;
  }
}

TEST_F(HttpTest, CancelledRequestsNeverCallBack) {
  bool called = false;
  Http::Request r =
      http->get(server->url("/list.json"), [&](const Http::Response&) { called = true; });
  http->cancel(r);
  EXPECT_EQ(http->pending(), 0u);
  ASSERT_TRUE(http->wait_for_result(2000ms));
  http->deliver();
  EXPECT_FALSE(called);
}

TEST_F(HttpTest, GoingAwayWithARequestUnderWayDropsIt) {
  bool called = false;
  http->get(server->url("/slow"), [&](const Http::Response&) { called = true; });
  while (server->requests() == 0) std::this_thread::sleep_for(5ms);
  http.reset();
  EXPECT_FALSE(called);
}

TEST_F(HttpTest, DownloadedPngAndJpegBecomeDrawablePictures) {
  std::shared_ptr<const Picture> icon;
  http->get(server->url("/icon.png"), [&](const Http::Response& r) {
    ASSERT_TRUE(r.ok());
    icon = http->decode_picture(r.body, {0, 0}, 10);
  });
  settle();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 16);
  EXPECT_EQ(icon->height, 8);
  EXPECT_EQ(icon->pixels_per_unit, 10);
  EXPECT_EQ(icon->pivot, (Vec2{0, 0}));
  const PictureStore::Entry* e = store.find(icon.get());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->image.rgba, halves().rgba) << "PNG is lossless";

  auto jpeg = encode(halves(), true);
  auto photo = http->decode_picture(jpeg, {0.5f, 0.5f}, 100);
  ASSERT_TRUE(photo);
  const Image& p = store.find(photo.get())->image;
  EXPECT_GT(p.pixel(2, 4)[0], 180);   // red on the left
  EXPECT_GT(p.pixel(13, 4)[2], 180);  // blue on the right

  std::vector<std::uint8_t> garbage(200, 0x42);
  EXPECT_FALSE(http->decode_picture(garbage, {}, 100));
  std::vector<std::uint8_t> cut(png_bytes.begin(), png_bytes.begin() + 40);
  EXPECT_FALSE(http->decode_picture(cut, {}, 100));
  // A header claiming 100000 pixels across is refused before any decoding.
  std::vector<std::uint8_t> huge(png_bytes.begin(), png_bytes.end());
  huge[16] = 0, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;
  EXPECT_FALSE(http->decode_picture(huge, {}, 100));

  icon.reset();
  photo.reset();
  EXPECT_EQ(store.size(), 0u);
}

}  // namespace
}  // namespace lodge::test
