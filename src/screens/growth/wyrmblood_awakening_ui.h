#pragma once
// The Wyrmblood awakening window: the grade and its stars, what a growth point of each stat is worth
// now and after the next step, the spark bar, and the two ways to ignite paid in Wyrm Cinder, with the
// odds of the random one. The Wyrmblood window's awakening button opens it, sealed or not; leaving it
// returns there. Built from the Wyrmblood window's pieces.

#include "base/json.h"
#include "engine/control.h"

#include <cstdint>
#include <string>
#include <string_view>

class ContentDB;
class ScreenHost;

namespace wyrmblood_awakening_ui {

inline constexpr const char *NAME = "WyrmbloodAwakeningWindow";
inline constexpr const char *ODDS_NAME = "WyrmbloodOddsWindow";
inline constexpr const char *HELP_PAGE = "wyrmblood_awakening";

void show(ScreenHost &host);
// The odds of random ignite: each spark gain, signed, over its raw weight.
void _odds(ScreenHost &host);

// What one growth point of `stat` adds, now or after the next step.
double _value(const ContentDB *db, const Dict &state, std::string_view stat, bool next);
// The value as the statues write it: "cri" and "luk" as percents with up to 3 decimals, the others
// with up to 4 decimals below 1, 2 below 1,000, else the short form; trailing zeros dropped.
std::string _value_text(std::string_view stat, double value);
// A spark gain as the odds window writes it: "+2", "-1", "0".
std::string _signed(int64_t value);

// Five drawn stars, the first `lit` amber.
class StarRow : public Control {
public:
    explicit StarRow(int64_t lit);
    int64_t lit() const { return lit_; }
    static constexpr float OUTER = 16, INNER = 7, STEP = 40;
    // The centre of star `i` (0 to 4) in the row's own units.
    Vec2 star_centre(int i) const;

protected:
    void on_resized() override { queue_redraw(); }
    void draw(Canvas &canvas) override;

private:
    int64_t lit_;
};

} // namespace wyrmblood_awakening_ui
