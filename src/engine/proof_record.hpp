#pragma once

// The record of the proofs a scene's checks made, so a start need not make them again.
//
// A proof that a puzzle can be won is a pure function of what it reads: the puzzle class's
// fixed tables and the settings of its node. `lodge check --write-proofs` (and the packing and
// the install that run it) writes, beside scene.json, one digest of those inputs for each
// puzzle it proved, under the digest of the scene file itself. A load trusts an entry only
// when the record is for exactly the scene being loaded and the digest of what the proof
// would read now is the one recorded; anything else (no record, a record for another scene,
// an edited scene, a build whose tables changed, an entry someone wrote by hand) proves at
// load as before, so nothing unwinnable ever plays.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lodge {

// A 64-bit digest (FNV-1a) built from typed pieces, each framed by its kind and length so two
// different lists of inputs never run together into the same bytes.
class Digest {
 public:
  Digest& add(std::string_view text);
  Digest& add(std::int64_t number);
  Digest& add(const std::vector<int>& numbers);
  std::uint64_t value() const { return h_; }
  static std::string hex(std::uint64_t v);

 private:
  void bytes(const void* p, std::size_t n);
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

class ProofRecord {
 public:
  static constexpr const char* kFileName = "proofs.json";

  // The text of a record file to trust for the next scene loaded; "" for none.
  void offer(std::string record_text) { offered_ = std::move(record_text); }
  // A scene's text is about to load: the record offered is trusted only if it was made for
  // exactly this text. The proofs made by this load start empty.
  void begin(std::string_view scene_text);
  // Whether the proof keyed `key` (the puzzle's node and class) was recorded for these inputs;
  // each time it was, the proof is spared.
  bool holds(const std::string& key, std::uint64_t inputs);
  // A proof that passed in this load, for the record written afterwards.
  void made(const std::string& key, std::uint64_t inputs) { made_[key] = inputs; }
  std::size_t made_count() const { return made_.size(); }
  std::size_t spared_count() const { return spared_; }
  // The record of the proofs this load made (none trusted is in it).
  std::string text() const;
  // Every proof is made, whatever record there is: for the checks that write the record.
  void refuse_records() { refused_ = true; }
  // Why the proof keyed `key` cannot be taken from the record: for a build that carries no
  // prover and so must refuse a puzzle the record does not vouch for.
  std::string unvouched(const std::string& key) const;

 private:
  // What was wrong with the record offered for this scene, "" when it was this scene's.
  std::string untrusted_;
  bool refused_ = false;
  std::string offered_;
  std::uint64_t scene_ = 0;
  std::size_t spared_ = 0;
  std::map<std::string, std::uint64_t> trusted_, made_;
};

}  // namespace lodge
