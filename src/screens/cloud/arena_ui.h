#pragma once
// The ARENA window: the week's points, place and coins over three tabs. FIGHT shows the OFFENCE and
// DEFENCE loadouts with their preset picker, the fights left (an advert may add one), three rivals by
// band and their FIGHT; SHOP sells the arena goods for arena coins; RANKING lists the week's players.
// A fight is the server's: its answer is played back as a duel on the battle page, and the result sheet
// after the duel's beat leads back to the window with fresh rivals. Also the switch that hands the
// battle HUD to the duel HUD while a duel plays.
//
// What the window keeps between openings (the open tab, the last view, the place, the one request in
// flight, the loadouts' summaries) lives on the host, never saved. One fight or purchase at a time: a
// second tap while one is out sends nothing; every call is answered (the transport times out a lost
// reply), so the flag always clears. Everything a rival row shows is another player's: names are plain
// text through the chat filter, numbers are bounded before they fill a text, and looks go through the
// known-id tables. Snapshots come from the arena fighter builder as they are; the window never edits one.

#include "base/json.h"
#include "cloud/function_warm.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameState;
class OnlineSocial;
class ScreenHost;
struct ArenaResultEvent;
struct ResultSheet;

namespace arena_ui {

inline constexpr const char *TITLE = "ARENA";
inline constexpr const char *WINDOW = "ArenaWindow";
inline constexpr const char *PICKER = "ArenaPresetPicker";
inline constexpr const char *HELD = "ArenaHeld";
inline constexpr const char *BACKDROP = "assets/presentation/world/depth_v1/dungeon_arena_pvp_far.png";
inline constexpr const char *SIGN_IN = "Sign in to join the ranking.";
inline constexpr const char *NO_FIGHTS = "No fights left today.";
inline constexpr const char *ENTER_FROM_FIELD = "Enter from a field stage.";
inline constexpr const char *AD_TIP = "Watch an ad: +1 fight";
inline constexpr const char *NEW_RIVALS = "New rivals";
inline constexpr const char *CURRENT_LOADOUT = "Current loadout";
inline constexpr const char *PRESET_NAME = "Preset %s";
inline constexpr const char *PRESETS_NOTE = "Presets are made in Battle Settings.";
inline constexpr const char *NO_COINS = "Not enough Arena coins.";
inline constexpr const char *BOUGHT_COSMETIC = "Bought. Wear it from Appearance.";
inline constexpr const char *BOUGHT_MAIL = "Bought. It arrives by mail.";
inline constexpr const char *NOT_AVAILABLE = "Not available now.";
inline constexpr const char *LEFT_WEEK = "Left this week: %d/%d";
inline constexpr const char *NO_RANKED = "No fights yet this week.";
inline constexpr const char *LOADING = "...";

// Art.
inline constexpr const char *COIN = "assets/presentation/ui/icons_px/glyph_seal.png";
inline constexpr const char *POINTS = "assets/presentation/icons/star_gold.png";
inline constexpr const char *TROPHY = "assets/presentation/icons/social/ranking_trophy.png";
inline constexpr const char *FIGHTS = "assets/presentation/ui/icons_px/glyph_battle.png";
inline constexpr const char *POWER = "assets/presentation/ui/icons_px/glyph_character.png";
inline constexpr const char *REFRESH = "assets/presentation/ui/icons_px/glyph_retry.png";
inline constexpr const char *AD_BADGE = "assets/presentation/ui/ad_gold/ad_play_badge.png";
inline constexpr const char *DIAMOND = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr const char *TICKET = "assets/presentation/icons/errands/skill_ticket.png";
inline constexpr const char *CLOCK = "assets/presentation/ui/icons_px/encounter_clock.png";
inline constexpr const char *MAILBOX = "assets/presentation/icons/mailbox.png";
inline constexpr std::array<const char *, 2> SIDE_ICONS = {
    "assets/presentation/growth_stats_v01/stat_attack_v02.png",
    "assets/presentation/growth_stats_v01/stat_defense_v01.png"};
inline constexpr std::array<const char *, 2> SIDE_NAMES = {"OFFENCE", "DEFENCE"};

inline constexpr float ROW_H = 112;
inline constexpr size_t MAX_ICONS = 6;
inline constexpr size_t RANK_ROWS = 50;
inline constexpr int FIGHT_TAB = 0, SHOP_TAB = 1, RANKING_TAB = 2;

// One loadout as the cards and the picker show it.
struct Loadout {
    std::string name;
    std::vector<std::string> skills; // slot order, empty slots dropped
    std::string spirit;              // one spirit picture, or ""
    double power = 0;
};

// What the window keeps on the host between openings.
struct Held {
    int tab = FIGHT_TAB;
    bool busy = false;
    std::optional<Dict> view;
    int64_t place = 0;
    std::map<int64_t, Loadout> loadouts;
    std::optional<function_warm::Warmer> warmer;
};
Held &held(ScreenHost &host);
// Forgets everything the window kept (tests start from here).
void reset(ScreenHost &host);

// The online social node of the host, or null.
OnlineSocial *social_of(const ScreenHost &host);

// The summary of loadout `index` (-1 the current one, 0 to 4 the battle presets), kept until the next
// opening with refresh.
const Loadout &loadout(ScreenHost &host, const GameState &game, int64_t index);
// The icons a loadout shows: at most the first six skills' pictures, then the spirit's.
std::vector<std::string> loadout_icons(ScreenHost &host, const Loadout &summary);
// The choices of the picker: the current loadout, then each filled preset in order.
std::vector<int64_t> picker_choices(const GameState &game);

// The fights the chip counts: the view's `left` with one more while an advert credit is held; -1 with
// no view.
int64_t fights_shown(const std::optional<Dict> &view, bool credit);
// The ranking rows shown: those who fought or have points, in order, at most `RANK_ROWS`.
List shown_ranking(const List &rows);
// A server number as a whole number within [lo, hi] (0 for anything not a finite number).
int64_t bounded(const Value *v, int64_t lo, int64_t hi);

// Opens the window, or rebuilds it in place; `refresh` drops the loadout cache, re-reads the owned
// cosmetics and, on FIGHT, publishes both fighters and asks for rivals.
void show(ScreenHost &host, bool refresh = true);
// The rules sheet.
void _help(ScreenHost &host);
// The help of the two sides.
void _sides_help(ScreenHost &host);
// The window that picks the loadout of side 0 (offence) or 1 (defence).
void _picker(ScreenHost &host, int side);
// The fight against one rival of the held view.
void _fight(ScreenHost &host, const Dict &rival);
// The purchase of one shop row.
void _buy(ScreenHost &host, std::string_view item);

// The result sheet of a fight's payload (`won`, `delta`, `coins_gained`, `names`).
ResultSheet result_sheet(ScreenHost &host, const Dict &payload);
// A finished duel's result: the held view is dropped and the sheet shows after the result beat.
void on_result(ScreenHost &host, const ArenaResultEvent &result);
void show_result(ScreenHost &host, const Dict &payload);
// On every HUD update: while a duel plays, the duel HUD is over the battle space and the stage
// plate, the gold readouts, the power-saving button and the feed of gains stand aside; after it,
// they return and the HUD goes.
void sync_hud(ScreenHost &host);

// The windows signed in on the emulated store, on each tab; the table's samples and the scenes.
void show_fight_sample(ScreenHost &host);
void show_shop_sample(ScreenHost &host);
void show_ranking_sample(ScreenHost &host);

} // namespace arena_ui
