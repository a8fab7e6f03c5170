#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.hpp"

namespace lodge {

// Keeps every line in memory (for scripts and tests to look at) and can echo them.
class MemoryLog : public Log {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  explicit MemoryLog(std::ostream* echo = nullptr) : echo_(echo) {}
  void write(LogLevel level, std::string_view line) override;

  const std::vector<Line>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  std::size_t count(std::string_view text) const;
  void clear() { lines_.clear(); }

 private:
  std::ostream* echo_;
  std::vector<Line> lines_;
};

const char* level_name(LogLevel level);

}  // namespace lodge
