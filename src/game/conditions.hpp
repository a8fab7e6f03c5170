#pragma once

// Condition strings ("obj5,door12"): the progress flags that must all be set. The game's test
// (Global::conditions_hold) and `lodge check` read them the same way, through these.

#include <string>
#include <string_view>
#include <vector>

namespace lodge::content {

// The text cut at every run of non-digits: entry 0 is what stands before the first such run
// (empty when the text starts with a letter), then each run of digits in turn, and an empty
// last entry when the text ends in a non-digit. Item k of a condition string takes entry k + 1.
std::vector<std::string> digit_runs(std::string_view s);

// What keeps a condition string from meaning what it says, "" when nothing: no number at all,
// an item without its own number or with two (the numbers are counted over the whole text, so
// every later item would read the wrong one), a text starting with a digit (the same), an item
// naming no flag (obj, seen, code or door: never met, so the string never holds) and a number
// outside the flags. "" and "0" are each user's own case and are not read here.
std::string condition_problem(std::string_view cond);

}  // namespace lodge::content
