#pragma once

#include <string_view>

namespace lodge {

enum class LogLevel { info, warning, error };

// Where diagnostic lines go: a console, a test's memory, the browser console.
class Log {
 public:
  virtual ~Log() = default;
  virtual void write(LogLevel level, std::string_view line) = 0;

  void info(std::string_view line) { write(LogLevel::info, line); }
  void warning(std::string_view line) { write(LogLevel::warning, line); }
  void error(std::string_view line) { write(LogLevel::error, line); }
};

}  // namespace lodge
