#include "engine/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lodge {

namespace {

// The descriptor of a regular file opened for reading, closed when it goes.
class Opened {
 public:
  explicit Opened(const char* file) : fd_(::open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ~Opened() {
    if (fd_ >= 0) ::close(fd_);
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;

  // The file's size, or the reason it is not a file to read.
  const char* check(std::uint64_t& size) const {
    if (fd_ < 0) return "cannot open it";
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return "not a regular file";
    size = static_cast<std::uint64_t>(st.st_size);
    return nullptr;
  }
  // Reads until `count` bytes are in or the file ends; how many came.
  std::size_t read(void* into, std::size_t count) const {
    std::size_t done = 0;
    while (done < count) {
      ssize_t n = ::read(fd_, static_cast<char*>(into) + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

 private:
  int fd_;
};

template <class Bytes>
std::optional<Bytes> read_whole(const std::filesystem::path& file, std::size_t max_bytes,
                                std::string* why) {
  auto fail = [&](const char* reason) -> std::optional<Bytes> {
    if (why) *why = reason;
    return std::nullopt;
  };
  Opened f(file.c_str());
  std::uint64_t size = 0;
  if (const char* reason = f.check(size)) return fail(reason);
  if (size > max_bytes) return fail("larger than any file of its kind");
  Bytes bytes(static_cast<std::size_t>(size), 0);
  if (f.read(bytes.data(), bytes.size()) != bytes.size()) return fail("cannot read it whole");
  // A file that grew since it was asked about is refused too, not read on.
  char more;
  if (f.read(&more, 1) != 0) return fail("it changed while it was read");
  return bytes;
}

}  // namespace

std::optional<std::string> read_text_file(const std::filesystem::path& file, std::size_t max_bytes,
                                          std::string* why) {
  return read_whole<std::string>(file, max_bytes, why);
}

std::optional<std::vector<std::uint8_t>> read_regular_file(const std::filesystem::path& file,
                                                           std::size_t max_bytes,
                                                           std::string* why) {
  return read_whole<std::vector<std::uint8_t>>(file, max_bytes, why);
}

std::optional<std::string> read_file_head(const std::filesystem::path& file, std::size_t count) {
  return read_file_head(file.c_str(), count);
}

std::optional<std::string> read_file_head(const char* file, std::size_t count) {
  Opened f(file);
  std::uint64_t size = 0;
  if (f.check(size) || size < count) return std::nullopt;
  std::string head(count, '\0');
  if (f.read(head.data(), count) != count) return std::nullopt;
  return head;
}

}  // namespace lodge
