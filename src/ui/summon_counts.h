#pragma once
// The numbers every summon window writes the same way: which repeats a reveal offers after a draw,
// the odds percentages and the price and draw-count text. Pure functions, shared by the mantle, spirit,
// gear, relic and skill card summons and checked by the tests without a tree.

#include <cstdint>
#include <string>
#include <vector>

namespace summon_counts {

// The repeat counts after a draw of `drawn`: `drawn` again when the player is offered it, then the
// last of `packs` (without `drawn`) up to two counts in all, ascending.
std::vector<int64_t> repeat_counts(const std::vector<int64_t> &public_counts, int64_t drawn,
                                   const std::vector<int64_t> &packs);
// Exactly two decimals from 0.01 on; below, at most six decimals without trailing zeros ("0" for 0).
std::string two_decimals(double value);
// `two_decimals` with trailing zeros and a bare point dropped, then "%": 40%, 12.5%, 0.005%.
std::string pct_text(double value);
// Below 10,000 grouped by thousands (9,999); from there the short form (10K).
std::string short_num(double n);

} // namespace summon_counts
