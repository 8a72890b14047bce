#pragma once
// The companion support window: one support companion at a time, opened from the companions page.
// Every page rebuilds the whole window through `show_page` from the saved state: the frame (the
// companion's name, its two wallets once joined, the page pills, "?" and back), the figure block
// every page shares (the element, the name plate, the portrait between the ‹ › arrows, the level and
// the passive bar), then the page: recruitment for a companion that has not joined, else INFO (the
// status and the passives of one group with LEVEL UP), OPTIONS (witness_support_options_ui.h), or
// the appearance and duel pages.
//
// The window keeps nothing between rebuilds; LEVEL UP's hold repeat follows its button across them by
// the button's node name.

#include "engine/containers.h"
#include "engine/widgets.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class GameState;
class ScreenHost;
class ScrollTapButton;

namespace witness_support_ui {

inline constexpr const char *NAME = "WitnessSupportDetail";
inline constexpr const char *HELP_PAGE = "companion_support";
inline constexpr const char *BACKDROP = "assets/presentation/system_backdrops/companions.png";
inline constexpr const char *JADE_ICON = "assets/presentation/icons/hollow_jade.png";
inline constexpr const char *STONE_FALLBACK = "assets/presentation/icons/offers/element_stones.png";
inline constexpr const char *FRONT_DIR = "assets/presentation/companions/front/";
inline constexpr const char *STAT_DIR = "assets/presentation/growth_stats_v01/";
inline constexpr const char *STAT_FALLBACK = "assets/presentation/growth_stats_v01/stat_luck_v01.png";
inline constexpr const char *STATUS_ICON = "assets/presentation/growth_stats_v01/stat_attack_v02.png";
// The backdrop is dimmed to this.
inline constexpr Color BACKDROP_TINT{0.42f, 0.4f, 0.38f};
// A companion that has not joined is drawn as a dark shape.
inline constexpr Color SILHOUETTE{0.22f, 0.22f, 0.26f};
// The pills of a companion that has not joined, but INFO.
inline constexpr float PILL_DISABLED = 0.45f;
inline constexpr float PORTRAIT = 168;
inline constexpr float SCENE_WIDTH = 330;
inline constexpr float ACTION_HEIGHT = 64;
inline constexpr Color LEVEL_BAR = Color::bytes(0x58, 0xb3, 0x3a);

// The pages by id and their pills' captions.
inline constexpr std::array<std::string_view, 4> PAGES = {"training", "options", "look", "duel"};
inline constexpr std::array<std::string_view, 4> PAGE_CAPTIONS = {"INFO", "OPTIONS", "APPEARANCE", "DUEL"};
inline constexpr std::array<std::string_view, 3> GROUPS = {"I", "II", "III"};

// What `show_page` opens: a companion of the roster, one of the four pages and one of the groups.
struct Request {
    std::string id;
    std::string page;
    std::string group;
};
// None for an id outside the roster; an unknown page becomes `training`, an unknown group "I".
std::optional<Request> normalise(std::string_view id, std::string_view page, std::string_view group);

// The window.
void show_page(ScreenHost &host, std::string_view id, std::string_view page = "training",
               std::string_view group = "I");
// The help page "companion_support"; its back reopens the window as it was.
void help_page(ScreenHost &host, std::string_view id, std::string_view page, std::string_view group);

// The passive stats: their labels and icons.
struct StatRow {
    std::string_view stat;
    std::string_view label;
    // An icon name of `STAT_DIR` (with "_v01.png"), or a whole path.
    std::string_view icon;
};
inline constexpr std::array<StatRow, 23> STATS = {{
    {"health_percent", "HP", "stat_health"},
    {"crit_multiplier", "CRIT Dmg", "stat_crit_multiplier"},
    {"attack_total", "ATK Sum", "stat_attack"},
    {"attack_percent", "Extra ATK", "stat_attack"},
    {"element_damage", "Element Dmg", "stat_attack"},
    {"skill_damage", "Skill Dmg", "stat_attack"},
    {"boss_damage", "Boss damage", "stat_attack"},
    {"boss_guard", "Rift ward", "stat_boss_guard"},
    {"damage_resist", "Dmg Resist", "stat_damage_resist"},
    {"opening_cut", "Enemy HP cut", "stat_death_strike"},
    {"spirit_bond", "Spirit effect", "stat_vitality"},
    {"accuracy", "Accuracy", "stat_accuracy"},
    {"dodge", "Dodge", "stat_dodge"},
    {"mana", "Extra Mana", "stat_mana"},
    {"mana_regen", "Mana Recovery", "stat_mana_regen"},
    {"soul_gain", "Souls", "stat_soul_gain"},
    {"breakdown_pale", "Breakdown souls", "stat_breakdown_pale"},
    {"board_bonus", "Board completion", "stat_board_bonus"},
    {"gold", "Gold", "assets/presentation/ui/icons_px/currency_gold.png"},
    {"xp", "EXP", "assets/presentation/icons/currency_exp.png"},
    {"oil_gain", "Lantern Oil", "assets/presentation/icons/lantern_oil.png"},
    {"splinter_gain", "Soul Splinters", "assets/presentation/icons/soul_splinter_v2.png"},
    {"chaos_gain", "Chaos Ash", "assets/presentation/engraving/chaos_ash.png"},
}};
// The stat's label; a stat without a row is shown by its id.
std::string stat_label(std::string_view stat);
// The icon path of a passive stat; a stat without a row has the attack icon.
std::string stat_icon(std::string_view stat);

// Texts and figures the pages show.
// "+12.5%", "+3%"; for accuracy and dodge "+%d" of the whole part and the chance it gives at the
// hero's reference stage (already in the hero's totals when the companion has joined).
std::string value_text(std::string_view stat, double value, GameState *game = nullptr, bool joined = false);
// The progress to the next companion level from the passive total: 5 a level up to 300, then 10.
struct LevelBar {
    int64_t value = 0;
    int64_t maximum = 5;
};
LevelBar level_bar(int64_t passive_total);
// The roman numeral of a passive's group, its page held within 1 to 3.
std::string_view group_of(int64_t page);
// The companion `step` places from `id` in roster order, wrapping around.
std::string_view roster_neighbour(std::string_view id, int step);

// The costume picture: the front still of `actor` (nothing for ""), drawn pixel-sharp, centred and in
// proportion, taking no touches; empty when the file is missing.
std::string still_path(std::string_view actor);
std::unique_ptr<TextureRect> costume_picture(std::string_view actor, float side);
// The actor whose still stands for the companion: the duel actor of `grade` when one is asked for,
// else the look it wears in battle ("" while the companion screens' party view is not ready).
std::string costume_actor(ScreenHost &host, std::string_view id, std::optional<int64_t> grade = {});

// A text from our own template with content words in it: shown as filled, never translated again,
// taking no touches.
std::unique_ptr<Label> filled_text(ScreenHost &host, const std::string &text, int size, Color colour,
                                   const std::string &name);

// A full-width action button at least 64 high, safe to tap in a scrolling list, fitted to a finger:
// `action_button` makes one in the kit's plated look, `add_action` places it.
std::unique_ptr<ScrollTapButton> action_button(ScreenHost &host, const std::string &caption,
                                               std::function<void()> call, const std::string &name,
                                               bool primary = true);
ScrollTapButton &add_action(Control &box, std::unique_ptr<ScrollTapButton> button);

} // namespace witness_support_ui
