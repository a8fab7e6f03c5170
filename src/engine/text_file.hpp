#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace lodge {

// A whole file's bytes as text; nothing when it cannot be read. Read through stdio: the web
// build leaves the iostream library out, which would otherwise be a fifth of its size.
std::optional<std::string> read_text_file(const std::filesystem::path& file);

// The first `count` bytes of a file; nothing when it is shorter or cannot be read.
std::optional<std::string> read_file_head(const std::filesystem::path& file, std::size_t count);

}  // namespace lodge
