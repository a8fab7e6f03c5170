#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "app/headless_session.hpp"
#include "backends/desktop/system_opener.hpp"

namespace lodge::test {
namespace {

namespace fs = std::filesystem;

// A stand-in for xdg-open that writes how many arguments it got, and each on its own line.
struct FakeOpener {
  TempFolder dir{"lodge-opener-test"};
  fs::path program = dir.path() / "open-it";
  fs::path record = dir.path() / "argv.txt";
  FakeOpener() {
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << record.string()
                           << ".tmp\" && mv \"" << record.string() << ".tmp\" \"" << record.string()
                           << "\"\n";
    chmod(program.c_str(), 0755);
  }
  // What the opener was started with, once it has run (it runs detached from the game).
  std::string wait_for_record() {
    for (int i = 0; i < 300 && !fs::exists(record); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST(SystemOpener, HandsTheAddressOverAsOneArgumentWithNoShellInBetween) {
  FakeOpener fake;
  SystemOpener opener(fake.program.string());
  // Every character a shell would act on, in an address is_web_address lets through.
  std::string url = "https://games.test/a?b=1&c=$(touch${IFS}x);d=|e#f*";
  ASSERT_TRUE(opener.open(url));
  EXPECT_EQ(fake.wait_for_record(), "1\n" + url + "\n");
  EXPECT_FALSE(fs::exists(fake.dir.path() / "x"));
}

TEST(SystemOpener, RefusesWhatIsNotAWebAddressAndReportsAMissingOpener) {
  FakeOpener fake;
  SystemOpener opener(fake.program.string());
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "https://a.test/ x",
                          "-https://a.test/", "https://"})
    EXPECT_FALSE(opener.open(url)) << url;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(fake.record)) << "the opener never ran";

  SystemOpener missing((fake.dir.path() / "no-such-program").string());
  EXPECT_FALSE(missing.open("https://a.test/"));
}

}  // namespace
}  // namespace lodge::test
