#include "engine/text_file.hpp"

#include <cstdio>
#include <memory>

namespace lodge {

namespace {

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

}  // namespace

std::optional<std::string> read_text_file(const std::filesystem::path& file) {
  File f(std::fopen(file.c_str(), "rb"));
  if (!f) return std::nullopt;
  std::string text;
  char buf[16384];
  for (;;) {
    std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
    text.append(buf, n);
    if (n < sizeof buf) break;
  }
  if (std::ferror(f.get())) return std::nullopt;
  return text;
}

std::optional<std::string> read_file_head(const std::filesystem::path& file, std::size_t count) {
  File f(std::fopen(file.c_str(), "rb"));
  if (!f) return std::nullopt;
  std::string head(count, '\0');
  if (std::fread(head.data(), 1, count, f.get()) != count) return std::nullopt;
  return head;
}

}  // namespace lodge
