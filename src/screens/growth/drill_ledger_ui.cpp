/*
 * Draws the drill ledger window and carries its button presses to the game. show is the centre: it
 * settles a waiting grade first, then lays out every section from the state as it stands at that
 * moment. The sections are not updated in place; a reset, a spend or a new multiplier goes through
 * ledger_again, which closes the window, acts and calls show anew. The chosen multiplier outlives
 * the window in the host's meta, and ledger_enter hands it to the game when a drill starts.
 */
#include "screens/growth/drill_ledger_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "growth/drill_ledger.h"
#include "growth/growth_points.h"
#include "screens/growth/growth_points_panel.h"
#include "trials/dungeons.h"
#include "ui/battle_entry.h"
#include "ui/dungeon_kit.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace drill_ledger_ui {

namespace {

// The chosen multiplier lives on the host for as long as the app runs.
constexpr const char *LEDGER_MULT_MARK = "drill_ledger_mult";
constexpr Color LEDGER_NODE_LIT = Color::bytes(0xec, 0xb8, 0x5e);
constexpr Color LEDGER_NODE_DARK = Color::bytes(0x3a, 0x28, 0x1c);

// Looks the stat id up in a fixed table of file names, so "cri" gives the path ending in
// stat_crit_multiplier_v01.png. An id outside the table falls back to the ledger's own art, so a
// stat added to the content still shows a picture before it gets a row here.
std::string ledger_stat_icon(std::string_view id) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> ICONS = {{
        {"str", "stat_attack_v01"},
        {"hp", "stat_health_v01"},
        {"vit", "stat_vitality_v01"},
        {"cri", "stat_crit_multiplier_v01"},
        {"luk", "stat_luck_v01"},
        {"acc", "stat_accuracy_v01"},
        {"dodge", "stat_dodge_v01"},
    }};
    for (const auto &[stat, file] : ICONS)
        if (stat == id)
            return "assets/presentation/growth_stats_v01/" + std::string(file) + ".png";
    return LEDGER_ART;
}

// The numbers the ledger's help page fills in: the mentor, the levels of the first and last grades,
// the yard's run length and free entries, and the current grade's mentor, points and EXP.
Dict ledger_help_args(const ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return {};
    const ContentDB *db = game->data().get();
    const drill_ledger::Ladder &ladder = drill_ledger::ladder_of(db);
    const Dict &state = game->state();
    const drill_ledger::Grade current = drill_ledger::row(db, drill_ledger::grade(db, state));
    const std::vector<drill_ledger::Grade> &rows = drill_ledger::grades(db);
    // The "last" level is read one grade below the final row, because next_level on a row belongs
    // to the step up from it. If the final row is grade 30, the level comes from row 29. With no
    // rows at all the lookup uses grade 0.
    const int64_t last_grade = rows.empty() ? 0 : rows.back().grade - 1;
    // The yard, its run length and its free entries can each be absent. The checks below turn an
    // absent one into 0 before anything is dereferenced.
    const dungeons::Dungeon *yard = dungeons::find(*game, YARD);
    return Dict{{"mentor", ladder.mentor},
                {"first", rows.empty() ? 0 : rows.front().next_level},
                {"last", drill_ledger::row(db, last_grade).next_level},
                {"seconds", yard && yard->seconds ? int64_t(*yard->seconds) : 0},
                {"hp", BigNumber::short_text(current.mentor_hp)},
                {"points", current.stat_points},
                {"over", current.over_points},
                {"xp", BigNumber::short_text(current.max_xp)},
                {"free", yard && yard->free_entries ? *yard->free_entries : 0}};
}

// The ledger's "?" in `parent`: the help page with the ledger's numbers, whose back reopens the window.
Button *ledger_help_button(ScreenHost &host, Control &parent) {
    ScreenHost *h = &host;
    return help_sheet::button(
        host, parent, "drill_ledger", [h] { show(*h); }, ledger_help_args(host), "DrillLedgerHelp");
}

// Closes the window, runs the action and opens the window again from the game.
void ledger_again(ScreenHost &host, const std::function<void()> &action) {
    // The order matters: the old window goes first, the action changes the game, and show then
    // reads the changed state. Opening before the action would draw the old numbers.
    host.modals()._close_modal();
    action();
    show(host);
}

// Both drill buttons end here; exp_drill is false for the lesson and true for the EXP drill. The
// multiplier is read again from the host at the press. Unlike the other actions this one does not
// go through ledger_again, since battle_entry takes over with the game's answer.
void ledger_enter(ScreenHost &host, bool exp_drill) {
    GameState *game = host.session().game();
    if (!game)
        return;
    battle_entry::answered(host, game->dungeon_enter(YARD, multiplier(host), exp_drill));
}

// Builds the card from one reading of the state: available points, the grade's cap and the counts
// held are fetched once and used for every stat row. That is sound because a press rebuilds the
// whole window, so no row outlives the numbers it was drawn with.
void ledger_over_card(ScreenHost &host, VBoxContainer &box, GameState &game) {
    const ContentDB *db = game.data().get();
    const Dict &state = game.state();
    const drill_ledger::Ladder &ladder = drill_ledger::ladder_of(db);
    const int64_t available = drill_ledger::over_available(db, state);
    const int64_t cap = drill_ledger::stat_cap(db, state);
    VBoxContainer *card = dungeon_kit::card_column(box, "OverPointsCard");
    auto *head = card->make_child<HBoxContainer>("OverHead");
    auto title =
        ui_kit::filled_label(host, "OVER POINTS  %d", {available}, ui_kit::FONT_HEADER, ui_kit::GOLD);
    title->set_name("OverPointsTitle");
    title->set_h_size_flags(EXPAND_FILL);
    head->add(std::move(title));
    ScreenHost *h = &host;
    // Reset can be pressed only while some Over Points are spent. Otherwise a locked plate with an
    // empty action takes its place, without the diamond price.
    const bool spent = drill_ledger::over_spent(db, state) > 0;
    auto reset =
        spent ? window_kit::action_button(
                    host, "go",
                    [h] {
                        ledger_again(*h, [h] {
                            // The game is fetched again at the press instead of being captured,
                            // because the session's game when the button is pressed need not be
                            // the one the card was drawn from. The message is shown whether or not
                            // the reset succeeded.
                            if (GameState *g = h->session().game())
                                h->feedback()._toast_message(json::text(drill_ledger::reset(*g), "message"));
                        });
                    },
                    "",
                    {dungeon_kit::icon_path("diamond"),
                     BigNumber::short_text(double(ladder.reset_cost_diamond))},
                    176, 64)
              : window_kit::action_button(host, "locked", {}, "RESET", {}, 176, 64);
    reset->set_name("OverReset");
    reset->accessible_name = "RESET";
    head->add(std::move(reset));
    // Points already placed, keyed by stat id. The loop below pairs them with the stats of the
    // growth points rules, so the rows follow the order of those rules.
    const Dict over = json::rec(drill_ledger::view(db, state), "over");
    for (const growth_points::Stat &stat : growth_points::rules_of(db).stats) {
        auto *row = card->make_child<HBoxContainer>("Over_" + stat.id);
        row->add_theme_constant_override("separation", 8);
        auto icon = window_kit::_art(window_kit::Icon(ledger_stat_icon(stat.id)), 40);
        icon->tooltip = stat.name;
        row->add(std::move(icon));
        auto name = ui_kit::label(host, stat.name, ui_kit::FONT_BODY, ui_kit::BONE);
        name->set_name("OverStat");
        name->set_h_size_flags(EXPAND_FILL);
        row->add(std::move(name));
        row->add(ui_kit::filled_label(host, "Max Lv +%d", {drill_ledger::step_of(db, stat.id)},
                                      ui_kit::FONT_SMALL, ui_kit::GREEN))
            ->set_name("OverStep");
        const int64_t held = json::whole(over, stat.id);
        row->add(ui_kit::plain_label(host, fill("%d/%d", {held, cap}), ui_kit::FONT_SMALL, ui_kit::BONE))
            ->set_name("OverCount");
        const int64_t cost = drill_ledger::cost_of(db, stat.id);
        row->add(window_kit::chip(host, fill("%d OP", {cost}), ui_kit::MUTED))->set_name("OverCost");
        // The two refusals are kept apart because the tooltip names the reason. Affordable
        // compares against the cost shown on the chip, not that cost times the step, so +1 and +10
        // are enabled together and drill_ledger::spend has the last word on the larger step.
        const bool capped = held >= cap;
        const bool affordable = available >= cost;
        for (int64_t step : {int64_t(1), int64_t(10)}) {
            const std::string id = stat.id;
            // The id is copied into the closure, since the stat reference belongs to the loop. The
            // inner action takes its own copies too, so it does not lean on the button that
            // ledger_again closes.
            auto add = widgets::small_button(
                host.kit(), fill("+%d", {step}),
                [h, id, step] {
                    ledger_again(*h, [h, id, step] {
                        GameState *g = h->session().game();
                        if (!g)
                            return;
                        const Dict result = drill_ledger::spend(*g, id, step);
                        // Only a refusal is announced. A successful spend shows itself in the
                        // counts of the reopened window.
                        if (!json::flag(result, "ok"))
                            h->feedback()._toast_message(json::text(result, "message"));
                    });
                },
                affordable, 72, 52);
            add->set_name(fill("OverAdd_%s_%d", {stat.id, step}));
            // small_button was told only about the cost; this adds the cap. With 20 held at a cap
            // of 20 the button is disabled however many points are left, and the tooltip then
            // names the cap before the cost.
            add->set_disabled(!affordable || capped);
            add->tooltip = capped ? std::string("This stat is at its grade cap.")
                                  : fill("Requires %d Over Points.", {cost});
            row->add(std::move(add));
        }
    }
}

} // namespace

int64_t multiplier(const ScreenHost &host) {
    // The stored value is clamped on each read, so a mark of 5 reads as 3 once the ledger's
    // highest is 3, and an unset mark reads as 1. std::clamp needs its bounds in order, so
    // max_mult has to be at least 1.
    const int64_t top = drill_ledger::max_mult(host.session().db());
    return std::clamp<int64_t>(json::whole(host.get_meta(LEDGER_MULT_MARK), 1), 1, top);
}

// Does nothing without a game, or when window_kit gives no box to fill. The locked view returns
// before the advance, so a locked ledger neither changes the grade nor offers drills.
void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    VBoxContainer *box = window_kit::window(host, "DRILL LEDGER", NAME);
    if (!box)
        return;
    const ContentDB *db = game->data().get();
    // Writes the clamped value back, so the mark itself is in range while the window is open.
    host.set_meta(LEDGER_MULT_MARK, multiplier(host));
    if (!drill_ledger::unlocked(*game)) {
        ledger_help_button(host, *box);
        dungeon_kit::scene_panel(*box, window_kit::Icon(SCENE_ART), {}, 0, 360, "DrillYardScene");
        const std::string gate =
            db ? content_unlocks::label(content_unlocks::gates(*db), "drill_ledger", db) : std::string();
        window_kit::locked_state(*box, {}, "Train against a dummy to grow lasting stats with Over Points.",
                                 {{fill(ui_kit::tr_text(*box, "Opens at %s."), {gate}), false}});
        return;
    }
    PanelContainer *scene =
        dungeon_kit::scene_panel(*box, window_kit::Icon(SCENE_ART), {}, 0, 300, "DrillYardScene");
    auto *corner = scene->make_child<HBoxContainer>("DrillYardCorner");
    corner->set_alignment(BoxAlign::End);
    corner->set_v_size_flags(SizeFlags{Place::Begin, false});

    // The advance has to come before any number is read: it can raise the grade, and the chip, the
    // SP bar, the nodes and the reward below all depend on it. A toast appears only when a grade
    // was really written.
    const Dict advanced = drill_ledger::advance(*game);
    if (json::flag(advanced, "ok"))
        host.feedback()._toast_message(json::text(advanced, "message"));
    // After the advance, so the page's numbers are the new grade's.
    ledger_help_button(host, *corner);
    const Dict &state = game->state();
    const drill_ledger::Ladder &ladder = drill_ledger::ladder_of(db);

    auto *head = box->make_child<HBoxContainer>("DrillHead");
    head->add_theme_constant_override("separation", 10);
    head->add(window_kit::chip(host, fill("G%d", {drill_ledger::grade(db, state)}), ui_kit::GOLD))
        ->set_name("DrillGrade");
    const double sp = double(drill_ledger::sp(db, state));
    auto bar = window_kit::value_bar(
        host, sp, double(ladder.sp_goal), window_kit::BAR_FILL,
        fill("SP %s / %s", {BigNumber::short_text(sp), BigNumber::short_text(double(ladder.sp_goal))}));
    bar->set_name("DrillSpBar");
    bar->set_h_size_flags(EXPAND_FILL);
    bar->set_custom_minimum_size({0, 36});
    head->add(std::move(bar));

    auto *nodes = box->make_child<HBoxContainer>("DrillNodes");
    nodes->add_theme_constant_override("separation", 4);
    const int64_t lit = drill_ledger::nodes(db, state);
    // The first lit squares take the bright colour. With 10 nodes and 3 lit, squares 0 to 2 are
    // bright and 3 to 9 dark.
    for (int64_t i = 0; i < ladder.sp_nodes; ++i) {
        auto *square = nodes->make_child<ColorRect>(fill("DrillNode_%d", {i}));
        square->set_color(i < lit ? LEDGER_NODE_LIT : LEDGER_NODE_DARK);
        square->set_custom_minimum_size({20, 20});
        square->set_v_size_flags(SizeFlags{Place::Center, false});
    }
    const drill_ledger::Grade current = drill_ledger::row(db, drill_ledger::grade(db, state));
    nodes->add(dungeon_kit::info_chip(host, ledger_stat_icon("str"), fill("+%d", {current.stat_points})))
        ->set_name("DrillNodePoints");
    const int64_t next_level = drill_ledger::next_level(db, state);
    // The level is shown only once the bar is full, when it is what the next grade still waits
    // for. A next_level of 0 means there is none to show.
    if (drill_ledger::bar_full(db, state) && next_level > 0)
        nodes->add(window_kit::chip(host, fill("Lv. %d", {next_level}), ui_kit::MUTED))
            ->set_name("DrillNextLevel");

    const dungeons::Dungeon *yard = dungeons::find(*game, YARD);
    const int64_t seconds = yard && yard->seconds ? int64_t(*yard->seconds) : 0;
    const int64_t free = yard && yard->free_entries ? *yard->free_entries : 0;
    const int64_t left = dungeons::entries_left(*game, YARD);
    auto *info = box->make_child<HBoxContainer>("DrillInfo");
    info->add_theme_constant_override("separation", 10);
    info->add(dungeon_kit::info_chip(host, "clock", fill(ui_kit::tr_text(*box, "%ds"), {seconds})))
        ->set_name("DrillSeconds");
    info->add(dungeon_kit::info_chip(host, LEDGER_ART, fill("%d / %d", {left, free}),
                                     left >= 1 ? ui_kit::GREEN : ui_kit::RED))
        ->set_name("DrillEntries");

    const int64_t mult = multiplier(host);
    ScreenHost *h = &host;
    // The choices are judged by the entries left: with 2 left, x1 and x2 pass and x3 does not. The
    // count is captured by value because the callback runs after show has returned. Picking a
    // multiplier stores it and reopens the window, which redraws the buttons for the new need.
    dungeon_kit::entry_mult(
        host, *box, "DrillMultiplier", int(drill_ledger::max_mult(db)), int(mult),
        [left](int m) { return m <= left; },
        [h](int m) { ledger_again(*h, [h, m] { h->set_meta(LEDGER_MULT_MARK, m); }); },
        [](int m) { return fill("DrillX%d", {m}); });

    // A full bar closes the lesson but leaves the EXP drill open. Too few entries for the chosen
    // multiplier closes both: 2 entries left at x3 is short, although x1 would still be possible.
    const bool full = drill_ledger::bar_full(db, state);
    const bool short_entries = left < mult;
    window_kit::action_row(
        host, *box,
        {{"SPAR WITH VARN",
          [h] { ledger_enter(*h, false); },
          "DrillBegin",
          !full,
          short_entries || full,
          {},
          280,
          64},
         {"DRILL FOR EXP", [h] { ledger_enter(*h, true); }, "DrillExp", false, short_entries, {}, 280, 64}});
    ledger_over_card(host, *box, *game);
}

// Opens the same help page as the "?" button, but without needing the window to be open. Its back
// action leads to show, so closing the page lands on the ledger.
void _help(ScreenHost &host) {
    ScreenHost *h = &host;
    if (host.session().game())
        help_sheet::open(host, "drill_ledger", ledger_help_args(host), [h] { show(*h); });
}

} // namespace drill_ledger_ui
