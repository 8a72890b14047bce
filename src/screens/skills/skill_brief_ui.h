#pragma once
// The player-facing texts about a catalogue skill: the one-line summary, the behaviour sentence with
// its numbers at a level, and the full rules with the gain per level, plus the small tables of
// element names, area texts and metric icons the skill screens share. It builds no node. The skill
// detail and information windows, the passive slots row, the skill peek and the rules cards call it.
//
// Every pattern goes through the language table before our own formatter fills it, so a translation
// is never a format string; without a translation service the English patterns are used.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class ContentDB;
class GameState;
class ScreenHost;
class TranslationService;
namespace catalogue_skill_runtime {
struct Row;
}

namespace skill_brief_ui {

inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> ELEMENT_NAME = {
    {{"fire", "Fire"}, {"water", "Water"}, {"earth", "Earth"}, {"wind", "Wind"}, {"", "Neutral"}}};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> AREA_TEXT = {{
    {"all", "every enemy in range"},
    {"nearest", "the nearest enemy"},
    {"random_one", "one random enemy in range"},
    {"line", "everything in a forward line"},
    {"projectile_splash", "the first enemy and those beside it"},
}};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> STAT_TEXT = {
    {{"buff_attack", "ATK"}, {"buff_attack_speed", "Attack Speed"}, {"buff_move_speed", "Movement Speed"}}};
// Metric pictures: the mana cost is drawn beside `mana`, a cooldown beside `time`, attacks beside `hits`.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 7> ICONS = {{
    {"level", "assets/presentation/ui/icons_px/glyph_seal.png"},
    {"mana", "assets/presentation/growth_stats_v01/stat_focus_on_hit_v01.png"},
    {"time", "assets/presentation/ui/icons_px/encounter_clock.png"},
    {"hits", "assets/presentation/ui/icons_px/glyph_battle.png"},
    {"growth", "assets/presentation/ui/icons_px/glyph_battle.png"},
    {"passive", "assets/presentation/ui/icons_px/glyph_skills.png"},
    {"rarity", "assets/presentation/ui/icons_px/glyph_skills.png"},
}};

// Table look-ups; any other element reads "Neutral", and an unknown metric has no picture.
std::string_view element_name(std::string_view element);
std::string_view icon(std::string_view metric);

// Two decimals at most, trailing zeros dropped: 5, 2.5, 0.25.
std::string amount(double value);

// The behaviour sentence at level `lvl`; empty for an id without a catalogue row. With `game` the
// cooldown and the strike count are the game's effective ones, stones included.
std::string describe(const ContentDB &db, const TranslationService *tr, std::string_view id, int64_t lvl = 1,
                     const GameState *game = nullptr);
// The one-line summary.
std::string brief(const ContentDB &db, const TranslationService *tr, std::string_view id, int64_t lvl = 1);
// The full rules at `lvl`: the sentence with the catalogue's own cooldown, a blank line, the level line.
std::string full_description(const ContentDB &db, const TranslationService *tr, std::string_view id,
                             int64_t lvl);
// One level's gain of `value` for the row.
std::string scaled(const catalogue_skill_runtime::Row &row, double value,
                   const TranslationService *tr = nullptr);
// Japanese and Chinese punctuation, only under a locale that begins with "ja" or "zh".
std::string cjk_tidy(std::string_view text, const TranslationService *tr);

// At the host's game and language: the skill's level (its rank, 1 when not learned), the summary at
// it, and the full rules (the catalogue's own cooldown, a blank line, the level line).
int64_t _rank(const ScreenHost &host, std::string_view id);
std::string summary(const ScreenHost &host, std::string_view id);
std::string full_description(const ScreenHost &host, std::string_view id);

} // namespace skill_brief_ui
