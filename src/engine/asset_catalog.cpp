#include "engine/asset_catalog.hpp"

#include <sys/stat.h>

#include "engine/picture_header.hpp"
#include "engine/scene_value.hpp"
#include "engine/text_file.hpp"

namespace lodge {

namespace fs = std::filesystem;

// Names are joined as text: a scene names hundreds of files, and a path object for each, split
// into its parts and freed again, cost more than the look at the file itself.
std::string FolderCatalog::full_name(const std::string& file) const {
  if (!file.empty() && file.front() == '/') return file;  // as a path joined to it would be
  std::string out = dir_.native();
  if (!out.empty() && out.back() != '/') out += '/';
  return out += file;
}

bool FolderCatalog::exists(const std::string& file) const {
  struct stat st {};
  return ::stat(full_name(file).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::pair<int, int>> FolderCatalog::picture_size(const std::string& file) const {
  auto head = read_file_head(full_name(file).c_str(), 24);
  if (!head) return std::nullopt;
  return png_picture_size({reinterpret_cast<const std::uint8_t*>(head->data()), head->size()});
}

std::optional<ManifestCatalog> ManifestCatalog::parse(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ManifestCatalog> {
    if (error) *error = why;
    return std::nullopt;
  };
  // Read as the scene is, into plain values: one JSON reader in the page's module, not two.
  SceneDocument doc;
  SceneDocument::Failure failure;
  const SceneValue* files = doc.parse(text, failure) ? doc.root().find("files") : nullptr;
  if (!files || !files->is_object()) return fail("not an asset list: expected {\"files\": {...}}");
  ManifestCatalog out;
  for (const SceneValue::Member& member : files->members()) {
    const std::string name(member.key);
    const SceneValue& entry = member.value;
    if (!entry.is_object()) return fail("asset list entry \"" + name + "\" is not an object");
    File f;
    auto number = [&](const char* k, auto& into, std::uint64_t max) {
      const SceneValue* v = entry.find(k);
      if (!v) return true;
      if (!v->is_number_unsigned() || v->get<std::uint64_t>() > max) return false;
      into = static_cast<std::remove_reference_t<decltype(into)>>(v->get<std::uint64_t>());
      return true;
    };
    if (!number("bytes", f.bytes, 1ull << 40) || !number("width", f.width, 1u << 16) ||
        !number("height", f.height, 1u << 16))
      return fail("asset list entry \"" + name + "\" has a bad size");
    if (const SceneValue* opaque = entry.find("opaque")) {
      if (!opaque->is_boolean()) return fail("asset list entry \"" + name + "\": bad opaque");
      f.opaque = opaque->get<bool>();
    }
    if (const SceneValue* url = entry.find("url")) {
      if (!url->is_string()) return fail("asset list entry \"" + name + "\": bad url");
      f.url = url->get<std::string>();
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
