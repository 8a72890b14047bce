/*
 * Turns the recorded field cycles of the current stage into an hourly estimate and shows it as a
 * list of rows. The data runs one way: samples are averaged into one mean cycle, that cycle is
 * scaled to an hour with the hero's bonuses and the stage's essence drop, and the window formats
 * the result. Averaging and scaling each have a form working on plain values and one that gathers
 * those values from the game. With no usable sample the chain stops early and the window shows a
 * hint instead of rows.
 */
#include "screens/trials/stage_efficiency_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "combat/combat_state.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "equipment/regional_essence.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/hero_stat_record.h"
#include "ui/host_session.h"
#include "ui/redesign_d_kit.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace stage_efficiency_ui {

namespace {

namespace wk = window_kit;

constexpr float EFFICIENCY_ICON = 40;
constexpr const char *EFFICIENCY_ESSENCE_ICON = "assets/presentation/ui/icons_px/currency_essence.png";

// A row: the icon, the title taking the free width, the value in gold ("Value").
void efficiency_row(ScreenHost &host, Control &box, const char *name, const std::string &icon,
                    const std::string &title, const std::string &value) {
    auto *row = box.make_child<HBoxContainer>(name);
    row->add_theme_constant_override("separation", 12);
    row->add(wk::_art(icon, EFFICIENCY_ICON));
    auto caption = ui_kit::label(host, title, ui_kit::FONT_BODY, ui_kit::BONE, 0);
    caption->set_name("Title");
    caption->set_h_size_flags(EXPAND_FILL);
    caption->set_mouse_filter(MouseFilter::Ignore);
    row->add(std::move(caption));
    auto shown = ui_kit::plain_label(host, value, ui_kit::FONT_BODY, ui_kit::GOLD);
    shown->set_name("Value");
    shown->set_horizontal_alignment(TextAlign::Right);
    row->add(std::move(shown));
}

// The essence screen's icon: an essence's own picture when packaged, else the common one.
std::string efficiency_essence_icon(ScreenHost &host, std::string_view id) {
    FileSystem *pack = host.session().services().pack;
    // The id becomes part of a file path, so only lowercase letters, digits and underscores, up to
    // 48 characters, are accepted. An id with a slash, dot or capital gets the common icon without
    // touching the pack.
    const bool plain = !id.empty() && id.size() <= 48 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (plain && pack) {
        const std::string own = "assets/presentation/icons/" + std::string(id) + ".png";
        if (pack->exists(own))
            return own;
    }
    return EFFICIENCY_ESSENCE_ICON;
}

// "essence_ember" is shown as "Ember Essence".
std::string efficiency_essence_title(std::string id) {
    if (id.rfind("essence_", 0) == 0)
        id = id.substr(8);
    // The cast matters because toupper is undefined for negative char values. Only the first
    // letter is raised, and an empty id is skipped.
    if (!id.empty())
        id[0] = char(std::toupper(static_cast<unsigned char>(id[0])));
    return id + " Essence";
}

} // namespace

std::string clock(double seconds) {
    // Rounding comes before the split into minutes, so 59.6 becomes 60 and reads "1:00", never
    // "0:60". NaN and infinity read as "0:00".
    const double s = std::isfinite(seconds) ? std::round(std::max(0.0, seconds)) : 0.0;
    // Held to what a whole number takes; no cycle lasts that long.
    const int64_t whole = int64_t(std::min(s, 9.0e15));
    return fill("%d:%02d", {whole / 60, whole % 60});
}

Measured measure(const List &samples, int64_t stage, int64_t kills_per_cycle) {
    Measured m;
    for (const Value &v : samples) {
        const Dict *sample = v.if_object();
        // A sample without a stage reads as -1 and so does not match a real stage.
        if (!sample || json::whole(*sample, "stage", -1) != stage)
            continue;
        const double seconds = json::num(*sample, "seconds", -1.0);
        if (!std::isfinite(seconds) || seconds <= 0.0)
            continue;
        // A broken amount counts as 0 but its cycle stays in the mean, unlike a broken duration,
        // which drops the whole sample. One bad value thus cannot turn the sums into NaN or make
        // them negative.
        auto finite = [](double x) { return std::isfinite(x) ? std::max(0.0, x) : 0.0; };
        ++m.cycles;
        m.seconds += seconds;
        m.gold += finite(json::num(*sample, "gold"));
        m.xp += finite(json::num(*sample, "xp"));
        m.ash_iron += finite(json::num(*sample, "ash_iron"));
    }
    // Guards the division below and returns the empty result that callers test for.
    if (m.cycles == 0)
        return Measured{};
    // The sums become means here. Two cycles of 40 and 60 seconds with 100 and 200 gold give 50
    // seconds and 150 gold.
    const double n = double(m.cycles);
    m.seconds /= n;
    m.gold /= n;
    m.xp /= n;
    m.ash_iron /= n;
    // Kills are not averaged: the cycle's target is taken as given, with a negative one held at 0.
    m.kills = std::max<int64_t>(0, kills_per_cycle);
    return m;
}

Measured measure(GameState &game) {
    if (game.state().empty())
        return {};
    // The target comes from the present cycle and is applied to the earlier ones, as the samples
    // are not asked for their kills.
    return measure(json::list(game.state(), "samples"), game.combat().stage,
                   json::whole(game.field_cycle_snapshot(), "target"));
}

PerHour per_hour(const Measured &measured, const Factors &factors,
                 const std::optional<EssenceRate> &essence) {
    PerHour out;
    if (measured.empty())
        return out;
    // Cycles in an hour: a mean of 50 seconds gives 72. A mean under one second is treated as one
    // second, which caps the figure at 3600 cycles.
    const double f = 3600.0 / std::max(1.0, measured.seconds);
    out.empty = false;
    out.cycles = f;
    out.kills = double(measured.kills) * f;
    // The inscription bonus is a fraction on top of 1, while the ad factor multiplies directly.
    // With 150 gold a cycle, 72 cycles, an inscription of 0.1 and an ad factor of 2, the hour
    // gives 150 × 1.1 × 2 × 72 = 23760. Ash iron below takes neither.
    out.gold = measured.gold * (1.0 + factors.inscription_gold) * factors.ad_gold * f;
    out.xp = measured.xp * (1.0 + factors.inscription_xp) * factors.ad_xp * f;
    out.ash_iron = measured.ash_iron * f;
    if (essence) {
        // An expected value, counted per kill: 720 kills at a chance of 0.05 and 2 per drop give
        // 72. Without a rate the field stays unset, which is different from a yield of 0.
        out.essence = out.kills * essence->drop_chance * double(essence->drop_amount);
        out.essence_id = essence->id;
    }
    return out;
}

PerHour per_hour(GameState &game, const Measured &measured) {
    const HeroStats stats = game.hero_stats();
    // The order must match the fields of Factors: both inscription fractions first, then both ad
    // multipliers. All four are doubles, so a swap would still compile.
    const Factors factors{stats.inscription_gold, stats.inscription_xp, stats.ad_gold, stats.ad_xp};
    std::optional<EssenceRate> essence;
    const int64_t stage = game.combat().stage;
    const RegionalEssence::Rules &rules = game.part<RegionalEssence>().rules();
    // An "online" entry among the channel unlocks overrides the general unlock stage. The unlock
    // stage itself already drops.
    const auto online = rules.channel_unlock.find("online");
    const int64_t unlock = online == rules.channel_unlock.end() ? rules.unlock_stage : online->second;
    if (stage >= unlock)
        essence = EssenceRate{rules.drop_chance, game.part<RegionalEssence>().drop_amount(stage),
                              game.part<RegionalEssence>().stage_type(stage)};
    return per_hour(measured, factors, essence);
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    VBoxContainer *box = wk::window(host, "STAGE EFFICIENCY", "StageEfficiency");
    if (!box)
        return;
    box->add_theme_constant_override("separation", 10);
    const int64_t stage = game->combat().stage;
    const ContentDB *db = host.session().db();
    // The stage lookup takes an int, so the range is checked before narrowing. Outside it, or
    // without a database, the heading keeps the number and an empty name.
    const std::string name = db && stage >= 1 && stage <= INT32_MAX
                                 ? json::text(*db->stage(int(stage)), "name_en")
                                 : std::string();
    auto head = ui_kit::plain_label(host, fill("%d · %s", {stage, name}), ui_kit::FONT_HEADER, ui_kit::GOLD);
    head->set_name("StageEffHead");
    head->set_horizontal_alignment(TextAlign::Center);
    box->add(std::move(head));
    // The elapsed time is read once, when the window is built.
    auto now = ui_kit::filled_label(host, "This cycle %s", {clock(game->combat().field_elapsed)},
                                    ui_kit::FONT_BODY, ui_kit::MUTED);
    now->set_name("StageEffNow");
    now->set_horizontal_alignment(TextAlign::Center);
    box->add(std::move(now));

    const Measured measured = measure(*game);
    if (measured.empty()) {
        auto *empty = box->make_child<VBoxContainer>("StageEffEmptyState");
        Control *art = empty->add(wk::_art(CLOCK_ICON, 96));
        art->set_h_size_flags(SizeFlags{Place::Center, false});
        auto text = ui_kit::label(host, "Finish one stage cycle here to measure it.", ui_kit::FONT_BODY,
                                  ui_kit::BONE, 0);
        text->set_name("StageEffEmpty");
        text->set_autowrap(TextWrap::Word);
        text->set_horizontal_alignment(TextAlign::Center);
        empty->add(std::move(text));
        // This early exit needs its own skin call, since the one at the end is not reached.
        redesign_d_kit::skin_deferred(*box);
        return;
    }
    const PerHour hour = per_hour(*game, measured);
    efficiency_row(host, *box, "StageEffCycle", CLOCK_ICON, "Cycle time", clock(measured.seconds));
    wk::section_header(*box, "IN ONE HOUR");
    efficiency_row(host, *box, "StageEffGold", "assets/presentation/ui/icons_px/currency_gold.png", "Gold",
                   BigNumber::short_text(hour.gold));
    efficiency_row(host, *box, "StageEffXp", "assets/presentation/icons/currency_exp.png", "EXP",
                   BigNumber::short_text(hour.xp));
    // Iron is hidden when the estimate is 0, whereas gold and EXP keep their rows at any value.
    if (hour.ash_iron > 0)
        efficiency_row(host, *box, "StageEffIron", "assets/presentation/ui/icons_px/currency_iron.png",
                       "Ash Iron", BigNumber::short_text(hour.ash_iron));
    // Tests that a rate exists, not its size. The "~" marks the figure as resting on a drop
    // chance.
    if (hour.essence)
        efficiency_row(host, *box, "StageEffEssence", efficiency_essence_icon(host, hour.essence_id),
                       efficiency_essence_title(hour.essence_id), "~" + BigNumber::short_text(*hour.essence));
    // One chest is counted per finished cycle, so a part cycle is dropped: a 70-second mean gives
    // 51.4 cycles and 51 chests.
    efficiency_row(host, *box, "StageEffChests", "assets/presentation/icons/offline_reward.png",
                   "Stage chests", fill("%d", {std::floor(hour.cycles)}));
    efficiency_row(host, *box, "StageEffKills", "assets/presentation/growth_stats_v01/stat_attack_v02.png",
                   "Foes defeated", BigNumber::short_text(hour.kills));
    // Tells how many cycles the means rest on, with separate wording for a single one.
    auto note =
        measured.cycles == 1
            ? ui_kit::filled_label(host, "From your last cycle here.", {}, ui_kit::FONT_SMALL, ui_kit::MUTED)
            : ui_kit::filled_label(host, "From your last %d cycles here.", {measured.cycles},
                                   ui_kit::FONT_SMALL, ui_kit::MUTED);
    note->set_name("StageEffNote");
    note->set_horizontal_alignment(TextAlign::Center);
    box->add(std::move(note));
    redesign_d_kit::skin_deferred(*box);
}

} // namespace stage_efficiency_ui
