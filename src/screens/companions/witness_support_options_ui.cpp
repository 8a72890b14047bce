/*
 * Shows a companion's option lines, lets the player lock or reroll them, and runs automatic
 * rerolls toward a chosen stat and tier. options_page draws the rows, the run's status and the
 * foot, then arms a timer while a run is active. A tick calls auto_step, which changes the game,
 * and reopens the page, which arms the next tick if the run goes on. The run lives in the Choices
 * kept under the host, so it survives these rebuilds, and there is room for one run at a time.
 */
#include "screens/companions/witness_support_options_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "combat/acc_dodge_pct.h"
#include "companions/companion_options.h"
#include "companions/witness_support.h"
#include "engine/containers.h"
#include "engine/timer.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/companions/oath_inscriptions_ui.h"
#include "screens/companions/witness_support_ui.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/option_lines_ui.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace witness_support_options_ui {

namespace {

namespace oi = oath_inscriptions;
namespace co = companion_options;

// The choices and the run of one game, under the host.
constexpr const char *WSO_KEEPER = "WitnessWsoKeeper";
constexpr Color WSO_FOUND = Color::bytes(0x8f, 0xd1, 0x6f);
constexpr Color WSO_STOPPED = Color::bytes(0xe2, 0x67, 0x4f);

using oath_inscriptions_ui::kept_auto_choices;
using oath_inscriptions_ui::option_window;
using oath_inscriptions_ui::stat_label;
using oath_inscriptions_ui::tier_colour;

// These two stats are flat ratings: their values are written without a percent sign, and line_text
// adds a suffix worked out for them.
bool wso_rating(std::string_view stat) {
    return stat == "accuracy" || stat == "dodge";
}

// True only for an active run of this very companion. A finished run stays in Choices until OK is
// pressed but no longer counts as busy, and a run of another companion does not block this page.
bool wso_run_busy(ScreenHost &host, std::string_view id) {
    const Choices &c = choices(host);
    return c.run && c.run->active && c.run->cid == id;
}

void wso_reopen(ScreenHost &host, const std::string &id) {
    witness_support_ui::show_page(host, id, "options");
}

// One step each time the timer fires while the OPTIONS page it was armed on is still the open window.
void wso_arm_timer(ScreenHost &host, VBoxContainer &box, const std::string &id) {
    ScreenHost *h = &host;
    // The first callback tells whether there is still a run to step. The second takes the step and
    // then rebuilds the page, so the new lines, counts and balance are shown and options_page can
    // arm the timer again.
    option_lines_ui::arm_steps(
        host, box, "SupportAutoTimer", AUTO_TICK, [h, id] { return wso_run_busy(*h, id); },
        [h, id] {
            auto_step(*h);
            wso_reopen(*h, id);
        });
}

// The seven line rows.
void wso_lines(ScreenHost &host, VBoxContainer &box, GameState &game, const std::string &id) {
    // Read once for all rows; a toggle does not patch it but reopens the page, which reads the
    // member afresh.
    const co::Member m = co::member(game.state(), id);
    auto *list = box.make_child<VBoxContainer>("SupportOptionLines");
    ScreenHost *h = &host;
    for (int64_t i = 0; i < co::LINES; ++i) {
        const co::Line &line = m.lines[size_t(i)];
        const bool open = co::line_open(m.step, i);
        std::string text;
        Color colour = ui_kit::MUTED;
        std::unique_ptr<Control> badge;
        std::function<void()> toggle;
        // An open line shows its roll and can be tapped to lock or unlock it. A closed one shows
        // the advancement that opens it, with i + 1 because lines count from 0, and its toggle
        // stays empty.
        if (open) {
            text = line_text(host, line.stat, line.tier, co::line_multiplier(m.step, i));
            colour = tier_colour(line.tier);
            toggle = [h, id, i] {
                GameState *g = h->session().game();
                if (!g)
                    return;
                option_lines_ui::refused(*h, co::toggle_lock(*g, id, i));
                wso_reopen(*h, id);
            };
        } else {
            text = fill("%s %d", {ui_kit::tr_text(host, "Advancement"), i + 1});
            badge = option_lines_ui::tex(option_lines_ui::LOCK, option_lines_ui::LOCK_SIDE);
        }
        auto row = option_lines_ui::line(host, text, colour, open, open, open && line.locked,
                                         std::move(badge), std::move(toggle));
        row->set_name(fill("SupportOptionLine%d", {i}));
        // The lock state counts only for an open line; a closed row reports false whatever its
        // stored flag says.
        row->set_meta("locked", Value(open && line.locked));
        if (!open) {
            row->tooltip = fill(ui_kit::tr_text(host, "Advancement %d opens it"), {i + 1});
            row->set_modulate(Color(1, 1, 1, 0.6f));
        }
        list->add_child(std::move(row));
    }
    oath_inscriptions_ui::_fill_lines(*list, ROW_HEIGHT);
}

// The run's status: its target, counts, result and STOP or OK.
void wso_status(ScreenHost &host, VBoxContainer &box, const std::string &id) {
    // Dereferenced without a check, so the caller has to make sure a run exists, as options_page
    // does.
    AutoRun &run = *choices(host).run;
    // The designated fields have to stay in the order the struct declares them, or this does not
    // compile.
    const option_lines_ui::RunStatusLook look{.card = "SupportAutoStatus",
                                              .column = "SupportAutoStatusColumn",
                                              .target = "SupportAutoTarget",
                                              .swatch = "SupportAutoSwatch",
                                              .stat = "SupportAutoStat",
                                              .count = "SupportAutoCount",
                                              .spent = "SupportAutoSpent",
                                              .result = "SupportAutoResult",
                                              .stop = "SupportAutoStop",
                                              .ok = "SupportAutoOk",
                                              .edge = run.active ? ui_kit::GOLD : window_kit::CELL_EDGE,
                                              .tier = tier_colour(run.tier),
                                              .stat_label = stat_label(run.stat),
                                              .spent_colour = ui_kit::RED,
                                              .found = WSO_FOUND,
                                              .stopped = WSO_STOPPED};
    const option_lines_ui::RunView shown{run.done, run.spent, run.active, run.line, run.message};
    ScreenHost *h = &host;
    // STOP ends the run but keeps it, so the card can still show the result. OK discards it, and
    // the card is gone from the reopened page. STOP checks for a run first because it may have
    // been cleared since the card was drawn.
    PanelContainer *card = option_lines_ui::run_status(
        host, box, look, shown, run.budget, run.cued,
        [h, id] {
            if (choices(*h).run)
                stop_run(*choices(*h).run);
            wso_reopen(*h, id);
        },
        [h, id] {
            choices(*h).run.reset();
            wso_reopen(*h, id);
        });
    card->set_meta("active", Value(run.active));
}

// The foot: AUTO, the change button and the Oath Sigil balance.
void wso_foot(ScreenHost &host, VBoxContainer &box, GameState &game, const std::string &id) {
    const co::Member m = co::member(game.state(), id);
    const int64_t price = co::cost(m);
    const int64_t held = oi::balance(game.state());
    const bool busy = wso_run_busy(host, id);
    // One rule for both AUTO and the change button: there is something to roll, the balance covers
    // it, and no run is going. At price 3 with 2 sigils both are disabled; with 3 both work.
    const bool can = price > 0 && held >= price && !busy;
    // Counts the lines a change would reroll, open and not locked: with 5 open lines of which 2
    // are locked it is 3.
    int64_t unlocked = 0;
    for (int64_t i = 0; i < co::LINES; ++i)
        unlocked += co::line_open(m.step, i) && !m.lines[size_t(i)].locked;
    auto *bar = box.make_child<HBoxContainer>("SupportOptionActions");
    bar->add_theme_constant_override("separation", 10);
    ScreenHost *h = &host;
    auto automatic = widgets::small_button(
        host.kit(), "AUTO", [h, id] { option_auto_window(*h, id); }, false, 0, ui_kit::CONTROL_LG);
    automatic->set_name("SupportOptionAuto");
    automatic->set_disabled(!can);
    bar->add_child(std::move(automatic));

    auto change = option_lines_ui::change_button(
        host, unlocked, price, can,
        [h, id] {
            GameState *g = h->session().game();
            if (!g)
                return;
            option_lines_ui::answer_change(*h, co::change(*g, id));
            wso_reopen(*h, id);
        },
        "SupportOptionChange");
    change->set_h_size_flags(EXPAND_FILL);
    // The price is tested first because with nothing to roll it is 0, and no balance would be
    // below it. During a run that can still be paid for, neither tooltip is set.
    if (price <= 0)
        change->tooltip = "Unlock an open line first.";
    else if (held < price)
        change->tooltip = fill("Requires %d Oath Sigils.", {price});
    bar->add_child(std::move(change));

    bar->add_child(option_lines_ui::wallet(host, held, "SupportSigils"));
}

// A "Stop at" swatch: the tier's colour, brighter with a thick white frame when chosen.
std::unique_ptr<Button> wso_swatch(ScreenHost &host, int64_t tier, bool chosen, std::function<void()> call) {
    const Color base = tier_colour(tier);
    return option_lines_ui::swatch(host, fill("SupportAutoTier%d", {tier}), tier,
                                   chosen ? base.lightened(0.2f) : base.darkened(0.15f), base.darkened(0.4f),
                                   chosen, std::move(call));
}

} // namespace

// The budget is held between 1 and co::AUTO_MAX, so even 0 gives a run of one change. The run
// starts out active, which is what makes the reopened page arm the timer.
AutoRun start_run(std::string_view cid, int64_t tier, std::string_view stat, int64_t budget) {
    AutoRun run;
    run.cid = std::string(cid);
    run.tier = tier;
    run.stat = std::string(stat);
    run.budget = std::clamp<int64_t>(budget, 1, co::AUTO_MAX);
    run.active = true;
    return run;
}

int64_t run_chunk(const AutoRun &run) {
    return auto_change_run::chunk(run);
}

// Hands the shared run logic two callbacks: one makes up to n changes for the run's target, the
// other tells whether one more can be paid for. The second reads balance and cost from the game
// each time, because changes spend sigils.
void run_step(GameState &game, AutoRun &run) {
    auto_change_run::step(
        run, [&](int64_t n) { return co::auto_change(game, run.cid, run.tier, run.stat, n); },
        [&] { return oi::balance(game.state()) >= co::cost(co::member(game.state(), run.cid)); });
}

void stop_run(AutoRun &run) {
    auto_change_run::stop(run);
}

// Uses the same upper limit as start_run, so a count of 1 or more shown in the AUTO window becomes
// the run's budget unchanged.
int64_t most_changes(int64_t balance, int64_t price, int64_t rolls) {
    return std::min(oath_inscriptions_ui::affordable(balance, price, rolls), co::AUTO_MAX);
}

Choices &choices(ScreenHost &host) {
    return option_lines_ui::kept<Choices>(host, WSO_KEEPER);
}

// The printed value is the table's, with the multiplier beside it: 12 at 1.5 in a percent stat
// reads "12% (x 1.5)". A multiplier of 1 or less adds nothing.
std::string line_text(ScreenHost &host, std::string_view stat, int64_t tier, double multiplier) {
    // A negative index is raised to 0 and the tier is clamped, so the table is read within its
    // bounds.
    const int64_t s = std::max<int64_t>(0, oi::stat_index(stat));
    const int64_t value = co::VALUES[size_t(s)][size_t(std::clamp<int64_t>(tier, 0, co::TOP_TIER))];
    std::string text = ui_kit::tr_text(host, stat_label(stat)) + " " + std::to_string(value);
    if (!wso_rating(stat))
        text += "%";
    if (multiplier > 1) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", multiplier);
        text += fill(" (x %s)", {std::string(buffer)});
    }
    // The suffix, unlike the printed value, is worked out from the multiplied rating: 12 at 1.5
    // passes 18.
    if (wso_rating(stat))
        text += acc_dodge_pct::suffix(stat, double(value) * multiplier, -1.0, host.session().game());
    return text;
}

// The status card appears for this companion's run whether active or finished, but the timer is
// armed only for an active one. That is how the chain of ticks ends.
void options_page(ScreenHost &host, VBoxContainer &box, const std::string &id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    wso_lines(host, box, *game, id);
    const Choices &c = choices(host);
    if (c.run && c.run->cid == id)
        wso_status(host, box, id);
    wso_foot(host, box, *game, id);
    if (wso_run_busy(host, id))
        wso_arm_timer(host, box, id);
}

void option_auto_window(ScreenHost &host, std::string_view id_in) {
    GameState *game = host.session().game();
    if (!game || !witness_support::definition(id_in))
        return;
    const std::string id(id_in);
    ScreenHost *h = &host;
    VBoxContainer *box = option_window(host, AUTO_TITLE, AUTO_NAME, [h, id] { wso_reopen(*h, id); });
    if (!box)
        return;
    const Choices &c = choices(host);
    // A changed choice opens this window again, so the affordable count below is worked out anew
    // for it.
    kept_auto_choices(host, *box, "Support", choices, AUTO_ROLLS, wso_swatch,
                      [h, id] { option_auto_window(*h, id); });

    const int64_t price = co::cost(co::member(game->state(), id));
    const int64_t held = oi::balance(game->state());
    const int64_t count = most_changes(held, price, c.rolls);
    auto *spend = box->make_child<HBoxContainer>("SupportAutoSpend");
    spend->set_alignment(BoxAlign::Center);
    spend->add_theme_constant_override("separation", 8);
    spend->add(option_lines_ui::tex(option_lines_ui::SIGIL, 32));
    spend->add_child(option_lines_ui::afford(host, count, price, held, "SupportAutoAfford"));

    // Stat, tier and count are copied for the start button, so the run gets exactly the target and
    // budget this window displayed.
    const std::string stat = c.stat;
    const int64_t tier = c.tier;
    box->add_child(option_lines_ui::start_button(
        host, count > 0 && price > 0,
        [h, id, tier, stat, count] {
            // Replaces whatever run was kept, a finished one or another companion's included.
            // Reopening the page afterwards is what arms the first tick, so the order matters.
            choices(*h).run = start_run(id, tier, stat, std::max<int64_t>(1, count));
            wso_reopen(*h, id);
        },
        "SupportAutoStart"));
}

// Does nothing without a game or a run. The HUD is refreshed after the step because the changes
// may have spent sigils.
void auto_step(ScreenHost &host) {
    GameState *game = host.session().game();
    Choices &c = choices(host);
    if (!game || !c.run)
        return;
    run_step(*game, *c.run);
    host.session()._update_hud();
}

void option_odds(ScreenHost &host, std::string_view id_in) {
    if (!host.session().game() || !witness_support::definition(id_in))
        return;
    const std::string id(id_in);
    ScreenHost *h = &host;
    VBoxContainer *box = option_window(host, ODDS_TITLE, ODDS_NAME, [h, id] { wso_reopen(*h, id); });
    if (!box)
        return;
    auto note = window_kit::_row_label(host, "Oath Sigils roll new options on every unlocked line.",
                                       ui_kit::FONT_SMALL, ui_kit::BONE);
    note->set_name("SupportOddsNote");
    box->add_child(std::move(note));
    auto *table = box->make_child<GridContainer>("SupportOddsTable");
    table->set_columns(2);
    table->add_theme_constant_override("h_separation", 10);
    table->add_theme_constant_override("v_separation", 6);
    table->set_h_size_flags(EXPAND_FILL);
    // One index serves oi::IDS, oi::LABELS and co::VALUES, so the three have to list the stats in
    // the same order.
    for (size_t s = 0; s < oi::IDS.size(); ++s) {
        const std::string stat(oi::IDS[s]);
        std::string label = ui_kit::tr_text(host, oi::LABELS[s]);
        if (!wso_rating(stat))
            label += " (%)";
        auto name = ui_kit::plain_label(host, label, ui_kit::FONT_SMALL, ui_kit::BONE);
        name->set_name("SupportOddsStat_" + stat);
        name->set_h_size_flags(EXPAND_FILL);
        Label &shown = *table->add(std::move(name));
        ui_kit::hold(shown, ui_kit::FONT_SMALL, 10);
        auto *values = table->make_child<HBoxContainer>("SupportOddsValues_" + stat);
        values->add_theme_constant_override("separation", 2);
        // TOP_TIER is the last tier itself, not a count, hence <=. The separator goes before all
        // values but the first, giving "a / b / c" in the tiers' colours.
        for (int64_t tier = 0; tier <= oi::TOP_TIER; ++tier) {
            if (tier > 0)
                values->add(ui_kit::plain_label(host, " / ", ui_kit::FONT_SMALL, ui_kit::MUTED));
            auto value = ui_kit::plain_label(host, std::to_string(co::VALUES[s][size_t(tier)]),
                                             ui_kit::FONT_SMALL, tier_colour(tier));
            value->set_name(fill("SupportOdds_%s_%d", {stat, tier}));
            values->add_child(std::move(value));
        }
    }
    window_kit::section_header(*box, "Chance of each tier");
    auto *weights = box->make_child<HBoxContainer>("SupportOddsWeights");
    weights->add_theme_constant_override("separation", 14);
    weights->set_alignment(BoxAlign::Center);
    for (int64_t tier = 0; tier <= oi::TOP_TIER; ++tier) {
        // The weights are printed directly as percentages, a weight of 25 as "25%", which is true
        // to the odds only while they add up to 100.
        auto weight = ui_kit::plain_label(host, fill("%d%%", {oi::WEIGHTS[size_t(tier)]}), ui_kit::FONT_BODY,
                                          tier_colour(tier));
        weight->set_name(fill("SupportOddsWeight%d", {tier}));
        weights->add_child(std::move(weight));
    }
}

} // namespace witness_support_options_ui
