#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lodge {

// Every file the program takes by path (a scene, a script, a save, an asset list, a picture's
// header) is read through here: a regular file only, of at most the cap its kind allows. The
// file is opened without waiting (a named pipe cannot hold the open) and asked what it is
// after opening, so the file asked about is the one read; a folder, a device, a pipe or a
// larger file is refused, with the reason in `why`, before a byte of it is read.
//
// The caps, far above the files this game writes and ships (docs/scene-format.md lists them):
namespace file_caps {
inline constexpr std::size_t kScene = std::size_t{16} << 20;     // the bundled one: 0.13 MB
inline constexpr std::size_t kScript = std::size_t{4} << 20;     // the walkthrough: 0.02 MB
inline constexpr std::size_t kSave = std::size_t{1} << 20;       // a save: about 1 KB
inline constexpr std::size_t kManifest = std::size_t{16} << 20;  // the web asset list
inline constexpr std::size_t kDownload = std::size_t{16} << 20;  // a script's stand-in answer
}  // namespace file_caps

std::optional<std::string> read_text_file(const std::filesystem::path& file, std::size_t max_bytes,
                                          std::string* why = nullptr);
std::optional<std::vector<std::uint8_t>> read_regular_file(const std::filesystem::path& file,
                                                           std::size_t max_bytes,
                                                           std::string* why = nullptr);

// The first `count` bytes of a regular file; nothing when it is shorter or is no such file.
std::optional<std::string> read_file_head(const std::filesystem::path& file, std::size_t count);
std::optional<std::string> read_file_head(const char* file, std::size_t count);

}  // namespace lodge
