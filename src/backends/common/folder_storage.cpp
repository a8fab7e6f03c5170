#include "backends/common/folder_storage.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace lodge {

namespace fs = std::filesystem;

FolderStorage::FolderStorage(fs::path folder, bool durable)
    : folder_(std::move(folder)), durable_(durable) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // A write that a killed process left half done: the file it was replacing is still whole.
  for (auto it = fs::directory_iterator(folder_, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".tmp" && it->is_regular_file(ec)) fs::remove(it->path(), ec);
}

std::optional<fs::path> FolderStorage::path_of(std::string_view name) const {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return std::nullopt;
  return folder_ / fs::path(std::string(name));
}

bool FolderStorage::exists(std::string_view name) const {
  auto p = path_of(name);
  std::error_code ec;
  return p && fs::is_regular_file(*p, ec);
}

std::optional<std::vector<std::uint8_t>> FolderStorage::read(std::string_view name) const {
  auto p = path_of(name);
  if (!p) return std::nullopt;
  return read_regular_file(*p, kMaxFileBytes);
}

bool FolderStorage::write(std::string_view name, const std::vector<std::uint8_t>& bytes) {
  auto p = path_of(name);
  if (!p) return false;
  fs::path tmp = *p;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  bool ok = done == bytes.size() && (!durable_ || ::fsync(fd) == 0);
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(tmp.c_str(), p->c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

std::string FolderStorage::obstacle(std::string_view name) const {
  auto p = path_of(name);
  std::error_code ec;
  // Through a link, as a reader would go: a link to a file is a file, a dangling one nothing.
  const fs::file_status st = p ? fs::status(*p, ec) : fs::file_status{};
  switch (st.type()) {
    case fs::file_type::not_found:
    case fs::file_type::none:
    case fs::file_type::regular:
      return {};
    case fs::file_type::directory:
      return "a folder";
    case fs::file_type::fifo:
      return "a named pipe";
    case fs::file_type::character:
    case fs::file_type::block:
      return "a device";
    default:
      return "not a file";
  }
}

bool FolderStorage::remove(std::string_view name) {
  auto p = path_of(name);
  std::error_code ec;
  return p && fs::remove(*p, ec);
}

bool FolderStorage::rename(std::string_view from, std::string_view to) {
  auto a = path_of(from), b = path_of(to);
  return a && b && std::rename(a->c_str(), b->c_str()) == 0;
}

}  // namespace lodge
