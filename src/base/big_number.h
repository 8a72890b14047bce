#pragma once
// The game's number texts for amounts that grow without bound (gold reaches 1e300): the short form
// every wallet, reward and message shows, and the full form with thousands separators.
//
// The two switches are the player's display preference ("Abbreviate large numbers", "Scientific
// notation"), not game state: they are process-wide, set by the host from the settings and read by
// every screen that writes a number. Main thread only.

#include <string>
#include <string_view>

class BigNumber {
public:
    // From this value on, numbers are abbreviated even with abbreviation switched off.
    static constexpr double FULL_LIMIT = 1e300;

    static inline bool abbreviate = true;
    static inline bool scientific = false;

    // "∞" when not finite; below 1000 the sign and the whole part; with `scientific`, from 1e6 the
    // mantissa cut to two decimals, "e" and the exponent; with `abbreviate` off (below
    // `FULL_LIMIT`) the grouped digits; otherwise the value in its largest unit of a thousand cut
    // to one decimal (".0" dropped) and "K", "M", "B", "T", then "aa", "ab" … "zz".
    static std::string short_text(double value);
    // The same with the abbreviation switch given for this one call; `abbreviate` is not touched.
    static std::string short_text(double value, bool abbreviated);
    // The whole part with "," between groups of three and "-" before a negative; from 1e15 on, 15
    // significant digits padded with zeros (a double holds no more). "∞" when not finite.
    static std::string grouped(double value);
};

// Decimal digits with a comma before every group of three from the right ("1234567" → "1,234,567").
std::string group_thousands(std::string_view digits);
