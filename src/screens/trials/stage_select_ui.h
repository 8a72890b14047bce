#pragma once
// The stage map: a window that pages through the regions, lists one region's stages as cards (the
// guardian, the enemies per wave, the drop chances) and moves the hero to a stage, and the detail
// window of one stage (rewards per kill, the foes' dodge and accuracy against the hero's, the waves
// and the drops). The host opens the list only while the fight is in the field or a dungeon; the
// battle page's stage map button reaches it. Nothing here is saved.
//
// Far saves: nothing walks every stage or region up to the best stage. The region order is the
// authored stages' regions, then the generated ones by their index; a page asks only for its own
// stage numbers and its two neighbours, and each card makes its stage record on demand.

#include "base/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class Control;
class GameState;
class ScreenHost;
class VBoxContainer;

namespace stage_select_ui {

inline constexpr std::string_view SKULL = "assets/presentation/ui/icons_px/encounter_skull.png";
// The id the list is parked under while closed.
inline constexpr std::string_view PARK_ID = "map";
inline constexpr float CARD_TILE = 96, DETAIL_TILE = 136;

// Texts and states of a card, pure.
enum class CardState { Here, Move, Locked };
// Here on the fight's stage, locked past the stage after the best one, else open to move to.
CardState card_state(int64_t number, int64_t current, int64_t highest);
// A rating of 100 or more rounded whole; below, one decimal without a trailing ".0".
std::string rating_text(double rating);
// A chance from 0 to 1 as a percent with at most two decimals: 0.9875 is "98.75%", 0.99 "99%".
std::string chance_text(double chance);
// "?" when the drop has no rate, else the window kit's percent form of rate × 100.
std::string rate_text(std::optional<double> rate);
std::optional<double> rate_of(const Dict &drop);
// "3", or "2-5" for a range.
std::string amount_text(int64_t amount_min, int64_t amount_max);
// A drop is listed unless its rate is 0 (or below).
bool listed(const Dict &drop);

// The actor drawn as a stage's guardian: the leader actor of its terminal when the actor table
// holds it, "bell_devourer" for the first boss's look, the terminal's look when the table holds it,
// else the stand-in by the terminal's enemy ("skeleton" for any other).
std::string guardian_actor(const ContentDB &db, const Dict &actors, int64_t number);
std::string guardian_actor(ScreenHost &host, int64_t number);
std::string fallback_actor(std::string_view enemy_id);

// Regions in the order they first occur among the stage numbers, asked for one region at a time.
struct RegionPlace {
    std::string id;
    std::string previous; // "" on the first
    std::string next;     // "" on the last
    bool exists = false;  // the region carries a stage
};
RegionPlace region_place(const ContentDB &db, std::string_view region_id);
// The region of a stage number, without making its record.
std::string region_of_stage(const ContentDB &db, int64_t number);

// Windows.
// The list of a region (the current stage's when empty); a region that carries no stage opens
// nothing. Reuses the list parked under "map" for the same region and stage.
void show(ScreenHost &host, std::string_view region_id = "");
// The detail of one stage; nothing for a stage without preview.
void detail(ScreenHost &host, int64_t number);
// The foe stats grid "StageFoeStats" of a stage, added to `box`.
Control *foe_stats(ScreenHost &host, Control &box, int64_t number);
// Starts a stage through the game (a refusal is toasted), closes the window and shows the battle
// page. A number past the content's last stage is refused without asking the game.
void select(ScreenHost &host, int64_t number);

} // namespace stage_select_ui
