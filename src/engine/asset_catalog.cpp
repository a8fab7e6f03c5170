#include "engine/asset_catalog.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <ctime>

#include "engine/picture_header.hpp"
#include "engine/scene_value.hpp"
#include "engine/text_file.hpp"

namespace lodge {

namespace fs = std::filesystem;

// Names are joined as text, into one buffer: a scene names hundreds of files, and a path
// object (or a string) made and freed for each cost more than the look at the file itself.
const char* FolderCatalog::full_name(const std::string& file) const {
  if (!file.empty() && file.front() == '/') return file.c_str();  // as a path joined to it
  name_.assign(dir_.native());
  if (!name_.empty() && name_.back() != '/') name_ += '/';
  return (name_ += file).c_str();
}

FolderCatalog::~FolderCatalog() {
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

bool FolderCatalog::exists(const std::string& file) const {
  struct stat st {};
  return ::stat(full_name(file), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::pair<int, int>> FolderCatalog::picture_size(const std::string& file) const {
  auto it = std::lower_bound(trusted_.begin(), trusted_.end(), std::string_view(file),
                             [](const Entry& e, std::string_view f) { return e.file < f; });
  if (it != trusted_.end() && it->file == file) {
    // Looked up from the open folder (an absolute name as it is); where the folder could not
    // be held open, by its whole name.
    auto now =
        dir_fd_ >= 0 ? file_signature(dir_fd_, file.c_str()) : file_signature(full_name(file));
    if (now == it->size.signature) return std::pair{it->size.width, it->size.height};
  }
  const char* name = full_name(file);
  FileSignature signature;
  auto head = read_file_head(name, 24, &signature);
  if (!head) return std::nullopt;
  auto size = png_picture_size({reinterpret_cast<const std::uint8_t*>(head->data()), head->size()});
  if (size && keeping_) measured_[file] = {signature, size->first, size->second};
  return size;
}

namespace {
constexpr std::string_view kRecordHeading = "lodge picture sizes 1\n";
}  // namespace

void FolderCatalog::trust_sizes(std::string record) {
  trusted_.clear();
  record_ = std::move(record);
  std::string_view text = record_;
  if (!text.starts_with(kRecordHeading)) return;
  text.remove_prefix(kRecordHeading.size());
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return;  // cut short
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    Entry e;
    FileSignature& s = e.size.signature;
    // Five numbers, each followed by one space, then the name to the end of the line.
    auto number = [&line](auto& into) {
      auto [at, err] = std::from_chars(line.data(), line.data() + line.size(), into);
      if (err != std::errc() || at == line.data() + line.size() || *at != ' ') return false;
      line.remove_prefix(static_cast<std::size_t>(at - line.data()) + 1);
      return true;
    };
    if (!number(e.size.width) || !number(e.size.height) || !number(s.bytes) || !number(s.inode) ||
        !number(s.changed_ns) || e.size.width <= 0 || e.size.height <= 0 || line.empty())
      return;
    e.file = line;
    // Written in order of name, each once; a record in any other order is none.
    if (!entries.empty() && !(entries.back().file < e.file)) return;
    entries.push_back(e);
  }
  trusted_ = std::move(entries);
  if (!trusted_.empty() && dir_fd_ < 0)
    dir_fd_ = ::open(dir_.empty() ? "." : dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void FolderCatalog::keep_sizes() {
  keeping_ = true;
  struct timespec now {};
  // The clock the file system stamps changes with, which may lag the precise one by a tick.
#ifdef CLOCK_REALTIME_COARSE
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
#else
  ::clock_gettime(CLOCK_REALTIME, &now);
  now.tv_sec -= 1;
#endif
  // A clock that cannot be read leaves the time at 0, and every entry out of the record.
  kept_from_ns_ = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::string FolderCatalog::size_record() const {
  std::string out(kRecordHeading);
  for (const auto& [file, m] : measured_) {
    const FileSignature& s = m.signature;
    // Changed in this tick or later: a second change within it would keep this status.
    if (s.changed_ns >= kept_from_ns_ || file.find('\n') != std::string::npos) continue;
    out += std::to_string(m.width) + ' ' + std::to_string(m.height) + ' ' +
           std::to_string(s.bytes) + ' ' + std::to_string(s.inode) + ' ' +
           std::to_string(s.changed_ns) + ' ' + file + '\n';
  }
  return out;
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
