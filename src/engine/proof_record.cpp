#include "engine/proof_record.hpp"

#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/scene_value.hpp"

namespace lodge {

void Digest::bytes(const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) {
    h_ ^= b[i];
    h_ *= 0x100000001b3ull;
  }
}

Digest& Digest::add(std::string_view text) {
  const std::uint64_t n = text.size();
  bytes("s", 1);
  bytes(&n, sizeof n);
  bytes(text.data(), text.size());
  return *this;
}

Digest& Digest::add(std::int64_t number) {
  bytes("i", 1);
  bytes(&number, sizeof number);
  return *this;
}

Digest& Digest::add(const std::vector<int>& numbers) {
  const std::uint64_t n = numbers.size();
  bytes("v", 1);
  bytes(&n, sizeof n);
  for (int v : numbers) {
    const std::int64_t w = v;
    bytes(&w, sizeof w);
  }
  return *this;
}

std::string Digest::hex(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

void ProofRecord::begin(std::string_view scene_text) {
  scene_ = Digest().add(scene_text).value();
  trusted_.clear();
  made_.clear();
  spared_ = 0;
  // Outside input: anything that is not a record of this very scene is no record at all.
  const bool none = offered_.empty();
  // Read as the scene and its asset list are, into plain values: one reader in the program.
  SceneDocument doc;
  SceneDocument::Failure failure;
  const bool json = doc.parse(offered_, failure);
  offered_.clear();
  untrusted_.clear();
  const SceneValue& root = doc.root();
  const SceneValue* format = json ? root.find("format") : nullptr;
  const SceneValue* scene = json ? root.find("scene") : nullptr;
  const SceneValue* proofs = json ? root.find("proofs") : nullptr;
  // Compared, not converted: a format that is no number is another format, not a failure.
  if (refused_ || !format || !format->is_number() || format->get<double>() != 1 || !scene ||
      !scene->is_string() || !proofs || !proofs->is_object()) {
    untrusted_ =
        none ? "no proofs.json came with the scene" : "its proofs.json is not a proof record";
    return;
  }
  if (scene->text() != Digest::hex(scene_)) {
    untrusted_ = "its proofs.json is for another scene, or for this one before a change";
    return;
  }
  for (const auto& [key, value] : proofs->members()) {
    // Sixteen hex digits, as hex() writes them, and nothing else: no sign, prefix or space.
    // (from_chars, not scanf: the scanner would be in the page's module for this line alone.)
    const std::string_view v = value.text();
    std::uint64_t d = 0;
    const char* end = v.data() + v.size();
    if (v.size() == 16 && std::from_chars(v.data(), end, d, 16).ptr == end)
      trusted_[std::string(key)] = d;
  }
}

bool ProofRecord::holds(const std::string& key, std::uint64_t inputs) {
  auto it = trusted_.find(key);
  if (it == trusted_.end() || it->second != inputs) return false;
  ++spared_;
  return true;
}

std::string ProofRecord::unvouched(const std::string& key) const {
  const std::string why =
      untrusted_.empty() ? (trusted_.count(key) ? "its entry in proofs.json is for other settings"
                                                : "proofs.json has no entry for this puzzle")
                         : untrusted_;
  return "not proved: this build takes its puzzles' proofs from the scene's record alone, and " +
         why + "; pack the game again with its proofs (web/make_site.mjs --lodge)";
}

std::string ProofRecord::text() const {
  nlohmann::json proofs = nlohmann::json::object();
  for (auto& [key, d] : made_) proofs[key] = Digest::hex(d);
  nlohmann::json doc = {{"format", 1}, {"scene", Digest::hex(scene_)}, {"proofs", proofs}};
  return doc.dump(1) + "\n";
}

}  // namespace lodge
