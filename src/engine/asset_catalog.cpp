#include "engine/asset_catalog.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/text_file.hpp"

namespace lodge {

namespace fs = std::filesystem;

bool FolderCatalog::exists(const std::string& file) const {
  std::error_code ec;
  return fs::is_regular_file(dir_ / file, ec);
}

std::optional<std::pair<int, int>> FolderCatalog::picture_size(const std::string& file) const {
  auto head = read_file_head(dir_ / file, 24);
  if (!head) return std::nullopt;
  const auto* b = reinterpret_cast<const unsigned char*>(head->data());
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  if (!std::equal(sig, sig + 8, b) || head->compare(12, 4, "IHDR") != 0) return std::nullopt;
  auto be32 = [&](int at) {
    return static_cast<int>((unsigned(b[at]) << 24) | (unsigned(b[at + 1]) << 16) |
                            (unsigned(b[at + 2]) << 8) | unsigned(b[at + 3]));
  };
  int w = be32(16), h = be32(20);
  if (w <= 0 || h <= 0) return std::nullopt;
  return std::pair{w, h};
}

std::optional<ManifestCatalog> ManifestCatalog::parse(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ManifestCatalog> {
    if (error) *error = why;
    return std::nullopt;
  };
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("files") || !doc["files"].is_object())
    return fail("not an asset list: expected {\"files\": {...}}");
  ManifestCatalog out;
  for (auto& item : doc["files"].items()) {
    const std::string& name = item.key();
    const nlohmann::json& entry = item.value();
    if (!entry.is_object()) return fail("asset list entry \"" + name + "\" is not an object");
    File f;
    auto number = [&](const char* key, auto& into, std::uint64_t max) {
      if (!entry.contains(key)) return true;
      const auto& v = entry[key];
      if (!v.is_number_unsigned() || v.get<std::uint64_t>() > max) return false;
      into = static_cast<std::remove_reference_t<decltype(into)>>(v.get<std::uint64_t>());
      return true;
    };
    if (!number("bytes", f.bytes, 1ull << 40) || !number("width", f.width, 1u << 16) ||
        !number("height", f.height, 1u << 16))
      return fail("asset list entry \"" + name + "\" has a bad size");
    if (entry.contains("opaque")) {
      if (!entry["opaque"].is_boolean())
        return fail("asset list entry \"" + name + "\": bad opaque");
      f.opaque = entry["opaque"].get<bool>();
    }
    if (entry.contains("url")) {
      if (!entry["url"].is_string()) return fail("asset list entry \"" + name + "\": bad url");
      f.url = entry["url"].get<std::string>();
    }
    out.files_[name] = std::move(f);
  }
  return out;
}

const ManifestCatalog::File* ManifestCatalog::find(const std::string& file) const {
  auto it = files_.find(file);
  return it == files_.end() ? nullptr : &it->second;
}

std::optional<std::pair<int, int>> ManifestCatalog::picture_size(const std::string& file) const {
  const File* f = find(file);
  if (!f || f->width <= 0 || f->height <= 0) return std::nullopt;
  return std::pair{f->width, f->height};
}

}  // namespace lodge
