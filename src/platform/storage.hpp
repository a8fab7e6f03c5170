#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lodge {

// The application's private data folder. Names are plain file names inside it.
class Storage {
 public:
  virtual ~Storage() = default;
  virtual bool exists(std::string_view name) const = 0;
  virtual std::optional<std::vector<std::uint8_t>> read(std::string_view name) const = 0;
  // Replaces the file whole or not at all: a failure leaves the previous content in place.
  virtual bool write(std::string_view name, const std::vector<std::uint8_t>& bytes) = 0;
  virtual bool remove(std::string_view name) = 0;
  // Renames inside the folder, replacing `to`.
  virtual bool rename(std::string_view from, std::string_view to) = 0;
  // Where the folder is, for messages.
  virtual std::string describe() const = 0;
  // What stands at `name` when it is something other than a file (a folder, a pipe, a device),
  // which no write can replace; empty when there is a file or nothing. A storage of files
  // alone has none.
  virtual std::string obstacle(std::string_view name) const {
    (void)name;
    return {};
  }
};

}  // namespace lodge
