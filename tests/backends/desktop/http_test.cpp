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

#include "backends/desktop/curl_http.hpp"
#include "backends/desktop/local_server.hpp"

namespace lodge::test {
namespace {

using namespace std::chrono_literals;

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
