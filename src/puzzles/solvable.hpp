#pragma once

// What the puzzle classes' scene checks share: the pieces a puzzle needs, a fixed-data class
// placed once, and the proof that an exchange puzzle's answer can be reached.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/proof_record.hpp"
#include "engine/world.hpp"
#include "puzzles/perm_group.hpp"
#include "puzzles/puzzle_frame.hpp"
#include "puzzles/search.hpp"

namespace lodge::puzzles {

// The budget of arrangements one proof may look at: a few million table entries stay within
// a few tens of megabytes and well under a second.
inline constexpr std::size_t kSearchBudget = 2'000'000;

// Joins problems into one report, "; " between them.
void add_problem(std::string& report, const std::string& problem);

// The pieces "b1" … "bN" the node lacks, as a problem ("" when none is missing).
std::string missing_pieces(const Node& puzzle, int count);

// A fixed-data class shares its presses and held piece among all its instances: a second one
// in the same scene would play the first one's puzzle. The problem, named on every instance
// after the first ("" for the first and for a lone one).
std::string placed_twice(const Behaviour& puzzle);

// The problems every puzzle class shares: the class placed twice, pieces b1 … bN missing.
// Adds them to `report`; true when every piece is there, so the proof can go on.
bool pieces_in_place(const Behaviour& puzzle, int pieces, std::string& report);

// An answer (`what`: "the answer", "the win rule") that gives piece i of `pieces` the slot
// goal[i-1]: each slot within 1 to `slots` and, when `distinct`, no slot given twice. The
// problem, or "".
std::string answer_problem(const std::vector<int>& goal, int pieces, int slots, bool distinct,
                           const char* what = "the answer");

// "4,0,7," into its pieces "4", "0", "7": whole numbers, each followed by a comma. False for
// any other text; "" gives no pieces.
bool read_entry(const std::string& text, std::vector<std::string>& out);

// Whether exchanges along the neighbour table (any two slots when the table is not used)
// lead from the start to the answer. `start[i-1]` and `goal[i-1]` are the slots of piece i.
// Returns the problem, or "". Decided by the table's connected parts, without a search.
std::string exchange_problem(const PuzzleData& data, const std::vector<int>& start,
                             const std::vector<int>& goal, bool neighbour_test = true);

// The pairs of slots (1 to `pieces`) whose pieces may exchange: along the neighbour table, in
// either direction of it, or any two slots when the table is not used.
std::vector<std::pair<int, int>> exchange_pairs(const PuzzleData& data, int pieces,
                                                bool neighbour_test);

// The connected parts of slots 1 to `slots` under the exchanges: part[k] is the same number
// for two slots exactly when a chain of exchanges joins them (entry 0 unused).
std::vector<int> exchange_parts(int slots, const std::vector<std::pair<int, int>>& pairs);

// The first piece (1-based) whose goal slot lies in another part than its start, or 0.
int stranded_piece(int pieces, const std::vector<std::pair<int, int>>& pairs,
                   const std::vector<int>& start, const std::vector<int>& goal);

// The fewest exchanges from the start to the answer, by search: for authors' figures and
// tests, never for a load (the parts above decide whether the answer is in reach).
SearchResult fewest_exchanges(const PuzzleData& data, const std::vector<int>& start,
                              const std::vector<int>& goal, bool neighbour_test = true,
                              std::size_t budget = kSearchBudget);

// The fewest moves as `lodge check` reports them: "fewest moves: 8", or "fewest moves: more than
// 14" when the search's budget ran out first; nothing when no answer is in reach (the check
// says so).
std::string fewest_moves_text(const SearchResult& found);

// The budget of the fewest-moves figure: far more than a proof needs, still well under a
// second for one puzzle.
inline constexpr std::size_t kFigureBudget = 1'000'000;

// Whether moves generating `group` bring `start` to `goal`, when the group's structure says so
// without a search, because they reach every arrangement of each orbit (the symmetric group
// on it): the first orbit whose pieces at the start are not those of the goal, or an empty
// list when the goal is reached. Nothing when the group is smaller, and a search must tell.
std::optional<std::vector<int>> orbit_short_of_goal(const PermGroup& group, Packed start,
                                                    Packed goal);

// The digest of what a proof reads: the proof's own name and version, then its inputs.
// Changing a proof's method must change `proof` ("exchange 2"), so no old record vouches for
// it. A class's fixed table goes in with `add_data`.
Digest proof_inputs(std::string_view proof);
Digest& add_data(Digest& d, const PuzzleData& data);

// Which puzzle a record entry is for: its node's path and its class.
std::string proof_key(const Behaviour& puzzle);

// Runs `prove` (a problem, or "" when the puzzle can be won) unless the scene's proof record
// vouches for exactly these inputs of this puzzle; a proof that passes is noted for the record
// `lodge check --write-proofs` writes.
//
// Built with LODGE_NO_PROVER (the web page's module, whose packer proved the scene), `prove`
// is never run, so the provers are left out of the program: a puzzle the record does not
// vouch for is a problem, and the scene does not load, since nothing unproved may play.
template <class Prove>
std::string recorded_proof(const Behaviour& puzzle, const Digest& inputs, Prove&& prove) {
  ProofRecord& record = puzzle.world().proofs();
  const std::string key = proof_key(puzzle);
  if (record.holds(key, inputs.value())) return {};
#ifdef LODGE_NO_PROVER
  (void)prove;
  return record.unvouched(key);
#else
  std::string why = prove();
  if (why.empty()) record.made(key, inputs.value());
  return why;
#endif
}

// A figure for the scene's author that `figure` works out by a search (`author_figures`).
// Built with LODGE_NO_PROVER there is none, and the search is left out like the provers.
template <class Figure>
std::string author_figure(Figure&& figure) {
#ifdef LODGE_NO_PROVER
  (void)figure;
  return {};
#else
  return figure();
#endif
}

}  // namespace lodge::puzzles
