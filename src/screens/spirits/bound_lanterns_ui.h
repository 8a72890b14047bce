#pragma once
// The bound lanterns' screens: the spirit window "SPIRITS" (the three battle slots, the owned count,
// the roster with its quick equip plates, the equip effect totals and the copy inventory line), the
// slot picker and the development window, and the role texts and window helpers every spirit view
// shares. Nothing is kept between calls: every view reads a fresh snapshot of the game's spirits and
// hands its revision to the operation it calls, and every change ends in `_finish`, which toasts the
// answer and builds the spirit window again from the state after it.
//
// The window: bound_lanterns_ui.cpp; the picker and development: bound_lanterns_picker.cpp; the role
// texts and helpers: bound_lanterns_roles.cpp; the catalogue, the spirit detail and its attack clip:
// bound_lanterns_detail.cpp; copies, merging and the inventory: bound_lanterns_copies.cpp; Level Sync:
// bound_lanterns_sync_ui.cpp.

#include "base/json.h"
#include "engine/geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BoundLanterns;
class Button;
class Control;
class GameState;
class HBoxContainer;
class Label;
class ScreenHost;
class VBoxContainer;

namespace bound_lanterns_ui {

inline constexpr const char *DETAIL_NAME = "SpiritPetDetail";
inline constexpr const char *WINDOW_NAME = "BoundLanternModal";
inline constexpr const char *PICKER_NAME = "SpiritSlotPicker";
inline constexpr const char *DEVELOPMENT_NAME = "SpiritDevelopmentModal";
inline constexpr const char *CHOICE_NAME = "SpiritActiveSlotChoice";
inline constexpr const char *CATALOGUE_NAME = "SpiritCatalogueModal";
inline constexpr const char *COPY_NAME = "SpiritCopyDetail";
inline constexpr const char *MERGE_ALL_NAME = "SpiritMergeAll";
inline constexpr const char *INVENTORY_NAME = "SpiritInventoryModal";
inline constexpr const char *SYNC_NAME = "SpiritLevelSync";
inline constexpr const char *SYNC_PICKER_NAME = "SpiritSyncPicker";
inline constexpr const char *CLIP_TIMER_NAME = "SpiritAttackTimer";

// Sizes.
inline constexpr float TILE = 116;
inline constexpr float CARD_W = 200, PICK_H = 196, PICK_ART = 120;
inline constexpr float CARD_H = 248, NAME_H = 66, CARD_ART = 128, CATALOGUE_COLUMNS = 3;
inline constexpr float PILL_W = 236, PLUS_SIDE = 52;
// The spirit detail's attack clip: its side, one frame this often, then a rest on the first frame.
inline constexpr float CLIP_SIDE = 176;
inline constexpr double CLIP_TICK = 1.0 / 14.0;
inline constexpr int64_t CLIP_REST = 21;
inline constexpr float SLOT_W = 196, SLOT_H = 228, SLOT_ART = 112;
inline constexpr float HELP_SIDE = 56, ACTION_MIN_H = 56, ACT_H = 72, ACT_W = 250;
inline constexpr int GRID_COLUMNS = 5, PICK_COLUMNS = 3;
// The development rows follow the saved state this often while the window is open.
inline constexpr double REFRESH_SECONDS = 0.25;

// Art (".png" under assets/presentation/).
inline constexpr const char *RING = "assets/presentation/spirits/ui/spirit_ring_v1.png";
inline constexpr const char *JADE = "assets/presentation/icons/hollow_jade.png";
inline constexpr const char *OIL = "assets/presentation/icons/lantern_oil.png";
inline constexpr const char *SPLINTER = "assets/presentation/icons/soul_splinter_v2.png";
inline constexpr const char *EFFECT_ICON = "assets/presentation/icons/spirit_ui/spirit_equip.png";
inline constexpr const char *TIME_ICON = "assets/presentation/icons/spirit_ui/spirit_role_freeze.png";
inline constexpr const char *LEVEL_ICON = "assets/presentation/icons/spirit_ui/spirit_level.png";
inline constexpr const char *MANA_ICON = "assets/presentation/growth_stats_v01/stat_focus_on_hit_v01.png";
inline constexpr const char *PARTNER_ICON = "assets/presentation/icons/spirit_ui/spirit_partner.png";
inline constexpr const char *DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
// A spirit's own role picture, by id, when it is packaged.
inline constexpr const char *SKILL_ART = "assets/presentation/icons/spirit_ui/skill_%s.png";

// The copy grades 1 to 5: their names and colours.
inline constexpr std::array<std::string_view, 5> INV_TIERS = {"Common", "Great", "Rare", "Epic", "Legendary"};
inline constexpr std::array<Color, 5> INV_COLORS = {
    Color::bytes(0xc8, 0xc8, 0xc8), Color::bytes(0x6c, 0xd3, 0x6c), Color::bytes(0x5a, 0xa0, 0xf0),
    Color::bytes(0xb0, 0x70, 0xf0), Color::bytes(0xf0, 0xa0, 0x3a)};
// The currencies that buy inventory room, in button order, and their icons.
inline constexpr std::array<std::string_view, 2> INV_CURRENCIES = {"diamond", "hollow_jade"};
inline constexpr const char *COPY_NOTE = "Every copy takes one slot. Four copies of the same rarity merge "
                                         "into one of the next when you tap them. A "
                                         "full inventory stops summons; copies are kept.";

// The four equip effect rows: stat key, caption, icon.
struct StatRow {
    std::string_view key;
    std::string_view caption;
    std::string_view icon;
};
inline constexpr std::array<StatRow, 4> STAT_ROWS = {{
    {"attack", "Attack", "assets/presentation/growth_stats_v01/stat_attack_v01.png"},
    {"health", "Health", "assets/presentation/growth_stats_v01/stat_health_v01.png"},
    {"gold", "Gold", "assets/presentation/ui/icons_px/currency_gold.png"},
    {"xp", "EXP", "assets/presentation/icons/currency_exp.png"},
}};

// The element badges; the elements without one are left out.
struct ElementIcon {
    std::string_view element;
    std::string_view icon;
};
inline constexpr std::array<ElementIcon, 5> ELEMENT_ICONS = {{
    {"fire", "assets/presentation/familiars/fam_fire.png"},
    {"water", "assets/presentation/familiars/fam_water.png"},
    {"wind", "assets/presentation/familiars/fam_wind.png"},
    {"earth", "assets/presentation/familiars/fam_earth.png"},
    {"light", "assets/presentation/icons/spirit_ui/element_light.png"},
}};
std::string_view element_icon(std::string_view element);

// The rim of each form 0 to 7.
inline constexpr std::array<Color, 8> GRADE_RIMS = {
    Color::bytes(0x8a, 0x8a, 0x8a), Color::bytes(0x5a, 0xa0, 0x4a), Color::bytes(0x4a, 0x7a, 0xd0),
    Color::bytes(0x9a, 0x5a, 0xd8), Color::bytes(0xe0, 0x9a, 0x2a), Color::bytes(0xe0, 0x35, 0x2b),
    Color::bytes(0xe0, 0x35, 0x2b), Color::bytes(0x4f, 0xe3, 0xf0)};
Color grade_rim(int64_t form);

// The battle roles as the cards show them. `sign` leads the card value ("" for none); `seconds` roles
// show seconds instead of a percent; `hp_cut` roles show what the fight removes (the percent in
// hundredths, cut).
struct RoleText {
    std::string_view role;
    std::string_view name;
    std::string_view icon;
    std::string_view sign;
    std::string_view short_line;
    std::string_view sentence;
    bool hp_cut = false;
    bool seconds = false;
    bool period = false; // the short line's second place is the spirit's period
};
inline constexpr std::array<RoleText, 14> ROLE_TEXTS = {{
    {"remaining_hp_boss", "BOSS HP CUT", "assets/presentation/growth_stats_v01/stat_death_strike_v01.png",
     "-", "Boss remaining HP -%s · %ss",
     "Every 12 active seconds, removes %s of the boss's remaining HP, capped at 0.5%% of its maximum HP. "
     "Both amounts round down to whole HP.",
     true, false, true},
    {"normal_skill_damage", "NORMAL SKILL DAMAGE",
     "assets/presentation/growth_stats_v01/stat_skill_damage_v01.png", "+", "+%s skill damage · normal foes",
     "+%s direct skill damage against normal enemies while equipped."},
    {"hp_multiplier", "HEALTH SUPPORT", "assets/presentation/growth_stats_v01/stat_health_v01.png", "+",
     "+%s Max HP · no heal", "+%s maximum HP while equipped. Equipping does not heal you."},
    {"one_enemy_clock_freeze", "ENEMY FREEZE", "assets/presentation/icons/spirit_ui/spirit_role_freeze.png",
     "", "Freeze %.2fs · boss %.2fs · at 8s",
     "Once at battle second 8, freezes the current enemy for %.2f seconds (bosses: %.2f). Your timers keep "
     "running.",
     false, true},
    {"gold_double_proc", "GOLD SUPPORT", "assets/presentation/ui/icons_px/currency_gold.png", "",
     "%s chance · double normal Gold", "%s chance to double an earned normal enemy Gold reward."},
    {"xp_double_proc", "EXPERIENCE SUPPORT", "assets/presentation/icons/currency_exp.png", "",
     "%s chance · double chest XP", "%s chance to double an earned field chest XP reward."},
    {"cooldown_progress", "SKILL RECOVERY",
     "assets/presentation/growth_stats_v01/stat_sealstrike_cooldown_v01.png", "+", "Recover %s base CD · %ss",
     "Every 10 active seconds, advances equipped active skill recovery by %s of base cooldown, up to 0.2 "
     "seconds each. Spirit recovery is unchanged.",
     false, false, true},
    {"normal_execute", "NORMAL FINISHER",
     "assets/presentation/growth_stats_v01/stat_death_strike_chance_v01.png", "≤",
     "Finish normal foe · HP ≤%s",
     "After a successful normal hit, finishes a normal enemy at %s remaining HP or less. Bosses are immune."},
    {"first_hit_hp_cut", "OPENING HP CUT", "assets/presentation/growth_stats_v01/stat_crit_chance_v01.png",
     "-", "Full-HP foe -%s Max HP · first hit",
     "Before the first successful normal hit on a full-HP normal enemy, removes %s of its maximum HP, "
     "rounded "
     "down. Bosses are immune.",
     true},
    {"boss_skill_damage", "BOSS SKILL DAMAGE",
     "assets/presentation/icons/spirit_ui/spirit_role_boss_skill.png", "+", "+%s skill damage · bosses",
     "+%s direct skill damage against bosses while equipped."},
    {"high_hp_target_bonus", "HIGH HP DAMAGE", "assets/presentation/growth_stats_v01/stat_attack_v01.png",
     "+", "+%s damage · target HP >70%%",
     "+%s direct attack and skill damage against a target above 70%% HP before the hit."},
    {"deadline_burst", "FINAL BOSS BURST",
     "assets/presentation/growth_stats_v01/stat_crit_multiplier_v01.png", "+", "+%s damage · final 5s boss",
     "+%s direct attack and skill damage during the final 5 seconds of a boss challenge."},
    // The founding lantern's role has no battle value: it restores focus.
    {"support", "MANA SUPPORT", "assets/presentation/growth_stats_v01/stat_focus_on_hit_v01.png", "",
     "Equip to activate", "Only equipped Spirits activate their battle roles."},
    // Any other role.
    {"", "SPIRIT", "assets/presentation/icons/spirit_ui/spirit_equip.png", "", "Equip to activate",
     "Only equipped Spirits activate their battle roles."},
}};
// The row of `role`, the last row for a role outside the table.
const RoleText &role_text(std::string_view role);
std::string_view role_name(std::string_view role);
std::string_view role_icon(std::string_view role);

// Number texts.
// A role power (a fraction) as a card percent: whole from 10 % or when whole, else two decimals trimmed.
std::string _pct(double power);
// A stat percent: whole from 100 % or at 0, else one decimal trimmed.
std::string stat_pct(double percent);
// " / " and " · " held together by no-break spaces, so counts never break across lines.
std::string _glue(std::string_view text);
// A whole value as a whole number, any other in its shortest decimal form.
std::string _number(double value);

// Role texts of one spirit. `power` is the role value of the rules (seconds for the freeze).
struct CardStat {
    std::string icon;
    std::string text;
};
// The main Spirit's record of a roster row: the instance under its mastery's `base_uid` (default the
// id), or a fresh record.
Dict main_record(const BoundLanterns &runtime, const Dict &entry, const Dict &view);
std::string main_uid(const Dict &entry);
// The role power of `record` as the cards show it: the own level, the partner factor when slot 0 of
// the view holds exactly `uid`, no companion bond.
double card_power(const BoundLanterns &runtime, const Dict &entry, const Dict &view, const Dict &record,
                  std::string_view uid);
CardStat card_stat(const BoundLanterns &runtime, const Dict &entry, const Dict &view,
                   const Dict *record = nullptr);
std::string _description(std::string_view role, double power);
// The short line, translated through `tr` before it is filled.
std::string _short_effect(const BoundLanterns &runtime, const Dict &entry, const Dict &view,
                          const std::function<std::string(std::string_view)> &tr = {});
// The "spirits" help pages' places: bonus, s2, s3, p2, p3, mana, cd, pstat.
Dict _rule_args(const BoundLanterns &runtime);

// Window helpers.
// The "?" of a spirit window: opens help page `page` with `args`; leaving it runs `back`.
Button *_help(ScreenHost &host, VBoxContainer &box, const std::string &page, const Dict &args,
              std::function<void()> back);
// Places a button in the window's action lines, two to a line; a "BACK" button is never shown: its
// action becomes the window's back action.
void _add_action(ScreenHost &host, VBoxContainer &box, std::unique_ptr<Button> button,
                 std::function<void()> action = {});
// At the end of the frame, while the window is still the open one, the menu controls' plates and the
// density layout over its body.
void _style(ScreenHost &host, VBoxContainer &box);
// Toasts the answer and builds the spirit window again from the state after it.
void _finish(ScreenHost &host, const Dict &result);
// A button 72 high and `width` wide, caption 22 and never cut, added to `row`.
Button *_act(ScreenHost &host, HBoxContainer &row, const std::string &text, const std::string &name,
             std::function<void()> action, bool primary, float width = ACT_W);
// "Opens at %s" with the tier name of `grade` (its number when the list is shorter), in that form's
// rim lightened, right-aligned.
std::unique_ptr<Label> _opens_label(ScreenHost &host, const List &tiers, int64_t grade);
// The content's tier names by form.
const List &tier_names(const BoundLanterns &runtime);

// The equip effect of one instance in percent points (what it adds while slotted), with the
// companions' element bond; `preview` shows stats its form still keeps closed.
struct EquipStats {
    double attack = 0, health = 0, gold = 0, xp = 0;
    double of(std::string_view key) const;
};
EquipStats equip_stats(const BoundLanterns &runtime, const Dict &state, const Dict &record, bool partner,
                       bool preview = false);

// The look of a copy of `grade`: a fresh record at that rarity (1 to 5) and the form below it.
Dict preview_record(const BoundLanterns &runtime, std::string_view id, int64_t grade);
// The uid is an instance of the view that a slot holds.
bool _in_slot(const Dict &view, std::string_view uid);
// The grade 1 to 5 as a copy's name and colour.
std::string_view inv_tier(int64_t grade);
Color inv_color(int64_t grade);
// The attack clip's cell at `tick`: the frames once, then the first cell for the rest.
int64_t clip_cell(int64_t tick, int64_t frames);

// Views.
// The detail of a spirit id; a grade above 0 previews the spirit at that grade (no actions).
void _pet_detail(ScreenHost &host, const std::string &id, int grade = 0);
// Every catalogue spirit as a card.
void _catalogue(ScreenHost &host);
// Copies: equips one of that grade (its spirit's slot, else the first open empty one, else the slot
// choice), a copy's window with its merge, merging every full set, and buying inventory room.
void _quick_copy(ScreenHost &host, const std::string &id, int64_t grade);
// A copy's card of the spirit window: the `k`th spare of that grade, or the slotted copy `equipped`.
std::unique_ptr<Button> _copy_card(ScreenHost &host, const BoundLanterns &runtime, const GameState &game,
                                   const Dict &entry, int64_t grade, int64_t k,
                                   const std::string &equipped = "");
void copy_detail(ScreenHost &host, const std::string &id, int64_t grade);
void merge_all_window(ScreenHost &host);
void expand_window(ScreenHost &host);
// Level Sync and the picker of one sync slot.
void _level_sync(ScreenHost &host);
void _sync_pick(ScreenHost &host, int64_t index);
// Opens the spirit window behind the "spirits" gate.
void show(ScreenHost &host);
// Equips or unequips that instance: out of its slot, in place of another instance of its spirit, into
// the first open empty slot, else the active slot choice.
void _quick_equip(ScreenHost &host, const std::string &uid);
// The slot picker of slot 0 to 2.
void _choose(ScreenHost &host, int64_t slot);
// The choice of the slot a spirit takes when every open slot is taken; its way back is the spirit's
// detail.
void _choose_active(ScreenHost &host, const std::string &uid);
// The development window of an instance.
void _development(ScreenHost &host, const std::string &uid);

// The instances the picker offers for `slot`, main Spirits first.
struct PickRow {
    std::string uid;
    Dict record;
    int64_t evolution = 0;
    int64_t level = 1;
    bool here = false;
    int64_t other_slot = -1;
    bool blocked = false;
    bool enabled = true;
};
std::vector<PickRow> pick_rows(const Dict &state, const BoundLanterns &runtime, const Dict &view,
                               const Dict &saved, int64_t slot);

// The development rows' texts for one instance now, as `_refresh_growth` writes them.
struct GrowthRow {
    std::string axis;
    std::string title;
    std::string cost;
    bool enabled = false;
    std::string tooltip;
    Dict preview;
};
struct GrowthTexts {
    std::string form;
    std::vector<GrowthRow> rows;
};
GrowthTexts growth_texts(const GameState &game, const BoundLanterns &runtime, const std::string &uid,
                         const std::function<std::string(std::string_view)> &tr = {});

// A claimed spirit in the first slot of a game (its gate open), for the layout walk and the scenes;
// answers its id ("" without a catalogue). `copies` also gives it spare copies to merge.
std::string sample(GameState &game, bool copies = false);
// The sample's spirit: the first of the catalogue.
std::string sample_id(const GameState &game);

} // namespace bound_lanterns_ui
