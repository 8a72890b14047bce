#pragma once
// What farming the current stage yields in one hour, estimated from the stage cycles the game
// recorded there, and the small window that shows it (the battle page's field progress bar opens
// it). Also the minute-and-second clock the bar's caption shows. Nothing here is saved.

#include "base/json.h"

#include <cstdint>
#include <optional>
#include <string>

class GameState;
class ScreenHost;

namespace stage_efficiency_ui {

inline constexpr const char *CLOCK_ICON = "assets/presentation/ui/icons_px/encounter_clock.png";

// "%d:%02d" of the seconds rounded whole, negative as 0; the minutes run past 59.
std::string clock(double seconds);

// The means over the recorded cycles of one stage; `cycles` 0 when there are none.
struct Measured {
    int64_t cycles = 0;
    double seconds = 0, gold = 0, xp = 0, ash_iron = 0;
    int64_t kills = 0; // the kills of one cycle
    bool empty() const { return cycles == 0; }
};
// Over the samples of `stage` only; a sample whose seconds are not a finite number above 0 (a
// hand-edited save) is left out, a missing experience counts 0.
Measured measure(const List &samples, int64_t stage, int64_t kills_per_cycle);
// The current stage's samples and the kills of its cycle.
Measured measure(GameState &game);

// What the hour multiplies the means by.
struct Factors {
    double inscription_gold = 0, inscription_xp = 0; // fractions added to 1
    double ad_gold = 1, ad_xp = 1;
};
// The essence the stage drops online: none below its unlock stage.
struct EssenceRate {
    double drop_chance = 0;
    int64_t drop_amount = 0;
    std::string id;
};
struct PerHour {
    bool empty = true;
    double cycles = 0, kills = 0, gold = 0, xp = 0, ash_iron = 0;
    std::optional<double> essence;
    std::string essence_id;
};
PerHour per_hour(const Measured &measured, const Factors &factors, const std::optional<EssenceRate> &essence);
// With the hero's factors and the essence rules of the game's current stage.
PerHour per_hour(GameState &game, const Measured &measured);

// The window "STAGE EFFICIENCY".
void show(ScreenHost &host);

} // namespace stage_efficiency_ui
