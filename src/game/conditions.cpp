#include "game/conditions.hpp"

#include <charconv>

#include "game/content.hpp"

namespace lodge::content {

namespace {
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t numbers_in(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (is_digit(s[i]) && (i == 0 || !is_digit(s[i - 1]))) ++n;
  return n;
}
}  // namespace

std::vector<std::string> digit_runs(std::string_view s) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < s.size();) {
    if (is_digit(s[i])) {
      out.back() += s[i++];
      continue;
    }
    while (i < s.size() && !is_digit(s[i])) ++i;
    out.emplace_back();
  }
  return out;
}

std::string condition_problem(std::string_view cond) {
  const auto items = split_commas(cond);
  const auto runs = digit_runs(cond);
  if (runs.size() < 2) return "holds no number";
  if (!runs[0].empty())
    return "begins with a digit, so every item would read the number after its own";
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    const std::size_t own = numbers_in(item);
    if (own == 0) return "item \"" + item + "\" has no number";
    if (own > 1)
      return "item \"" + item + "\" holds " + std::to_string(own) +
             " numbers; each item takes one, counted over the whole text, so the items after it "
             "would read the wrong ones";
    if (item.find("obj") == std::string::npos && item.find("seen") == std::string::npos &&
        item.find("code") == std::string::npos && item.find("door") == std::string::npos)
      return "item \"" + item +
             "\" names no flag (obj, seen, code or door), so it is never met and the conditions "
             "never hold";
    int n = 0;
    const std::string& run = runs[i + 1];
    auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), n);
    if (ec != std::errc() || end != run.data() + run.size() || !in_flag_range(n))
      return "number " + run + " of item \"" + item + "\" is outside the flags, 0 to " +
             std::to_string(kFlags - 1);
  }
  return {};
}

}  // namespace lodge::content
