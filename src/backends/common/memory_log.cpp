#include "backends/common/memory_log.hpp"

#include <algorithm>
#include <ostream>

namespace lodge {

const char* level_name(LogLevel level) {
  switch (level) {
    case LogLevel::info:
      return "info";
    case LogLevel::warning:
      return "warning";
    case LogLevel::error:
      return "error";
  }
  return "info";
}

void MemoryLog::write(LogLevel level, std::string_view line) {
  lines_.push_back({level, std::string(line)});
  if (echo_) *echo_ << "[" << level_name(level) << "] " << line << '\n';
}

bool MemoryLog::contains(std::string_view text) const {
  return count(text) > 0;
}

std::size_t MemoryLog::count(std::string_view text) const {
  return static_cast<std::size_t>(
      std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
}

}  // namespace lodge
