#pragma once
// The window kit: what the game's modal windows are built from. So far its number texts, which
// every window row, chip and stat line writes its amounts with.

#include <cstdint>
#include <string>

namespace window_kit {

// From a magnitude of 1,000,000 the short form; a whole value grouped by thousands; any other
// value with at most two decimals, trailing zeros dropped. Not finite: the short form's "∞".
std::string fmt_num(double v);
// A percentage: from 10,000 the short form; from 100 the grouped whole part; from 1 at most two
// decimals; 0 as "0"; below 1 at most four decimals, "<0.0001" for a positive value that would
// show as 0; then "%". With `sign`, a positive value gets a "+" in front.
std::string fmt_pct(double v, bool sign = false);
// The digits of `n` with a comma before every group of three from the right, "-" in front of a
// negative.
std::string _grouped(int64_t n);

} // namespace window_kit
