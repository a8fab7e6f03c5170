#include "backends/desktop/system_opener.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace lodge {

bool SystemOpener::open(const std::string& url) {
  if (!is_web_address(url)) return false;
  // Built before forking: the child may only make async-signal-safe calls.
  std::vector<char*> argv{const_cast<char*>(program_.c_str()), const_cast<char*>(url.c_str()),
                          nullptr};
  // The write end closes on a successful exec; a failed one writes its errno first. So an
  // opener that is not installed is reported rather than lost in a child.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    // The opener runs in a grandchild that init adopts, so the game never waits for the
    // browser and leaves no zombie behind.
    close(report[0]);
    if (fork() != 0) _exit(0);
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) dup2(null, STDIN_FILENO);
    execvp(argv[0], argv.data());
    int e = errno;
    ssize_t ignored = write(report[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int failure = 0;
  ssize_t n;
  while ((n = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

}  // namespace lodge
