/*
 * Draws the inheritance of relics as three windows: show() is the main one, and relic_card() and
 * inheritor_panel() lead back to it. The main window holds the relic grid or, while a run is
 * saved, that run's panel, with the Inheritor's level beneath either. The windows keep no state;
 * each build reads the game through heros_legacy. A button that changes the game passes the answer
 * of a heros_legacy call to legacy_act, which closes the window, reports and builds the main one
 * again, so an action on either side window also ends there.
 */
#include "screens/relics/heros_legacy_ui.h"

#include "base/ascii_case.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/layout.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "relics/heros_legacy.h"
#include "shop/proposed_economy.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/relic_icons.h"
#include "ui/scene_art.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace heros_legacy_ui {

namespace {

namespace hl = heros_legacy;

constexpr Color LEGACY_PIP_FULL = Color::bytes(0xe0, 0xa0, 0x40);
constexpr Color LEGACY_PIP_EMPTY = Color::bytes(0x2a, 0x20, 0x18);
// Width of a relic's name in the grid. The cell's minimum width is this plus 16, so 202, and the
// name is fitted against two lines of it.
constexpr float LEGACY_CELL_TEXT_W = 186;
constexpr float LEGACY_RELIC_TILE = 72;

// One way to roll during a run. The id is at once the key of the tries left in the saved run, the
// argument of attempt() and the tail of the control names, so it cannot be renamed on its own.
struct LegacyLane {
    const char *id;
    const char *title;
    Color color;
    const char *verb;
};
// The run panel shows its cards in this order. The panel also tests for the ids "training" and
// "glory" by name and treats whatever is left as the third lane, so a new lane needs its own
// branch there.
constexpr LegacyLane LEGACY_LANES[] = {
    {"training", "TRAINING", Color::bytes(0x8f, 0xb0, 0xc8), "TRAIN"},
    {"glory", "GLORY", Color::bytes(0xe0, 0xb6, 0x5a), "SEEK GLORY"},
    {"frustration", "FRUSTRATION", Color::bytes(0xc0, 0x50, 0x50), "ENDURE"},
};

// Every action: close, toast, open the window again from the saved state.
void legacy_act(ScreenHost &host, const Dict &result) {
    // The caller has already run the action, since `result` is its answer, so only the view is
    // left to catch up. Refused actions take the same path as successful ones, and the window
    // comes back in either case.
    host.modals()._close_modal();
    host.feedback().play_ui_cue(json::flag(result, "ok") ? "click" : "error");
    if (const std::string message = json::text(result, "message"); !message.empty())
        host.feedback()._toast_message(message);
    host.session().clear_page_signature();
    host.session()._update_hud();
    show(host);
}

// One decimal place: 12.34 gives "12.3". NaN and the infinities are shown as "0.0", so they never
// reach the player as words.
std::string legacy_tenths(double v) {
    return fill("%.1f", {std::isfinite(v) ? v : 0.0});
}

std::unique_ptr<Label> legacy_label(ScreenHost &host, const std::string &text, int size, Color color,
                                    const std::string &name = "") {
    auto label = ui_kit::label(host, text, size, color);
    if (!name.empty())
        label->set_name(name);
    return label;
}

// The relic's tile: its icon, or its name's initial when the picture is missing.
std::unique_ptr<PanelContainer> legacy_tile(ScreenHost &host, GameState &game, const std::string &id,
                                            float px) {
    // Without screen content the icon stays as default-built, and the picture test below decides
    // whether the initial is needed.
    window_kit::Icon icon;
    if (const ScreenContent *content = host.session().screen_content())
        icon = relic_icons::for_relic(game, content->stat_icons, id);
    auto tile = window_kit::icon_tile(host, icon, window_kit::TILE_RIM, px);
    if (!window_kit::_tex(host, icon)) {
        const std::string name = game.part<ProposedEconomy>().relic_name(id);
        // The letter scales with the tile: 72 * 0.45 = 32.4, so size 32 in the grid. substr(0, 1)
        // of an empty name is an empty string and no error.
        auto initial = ui_kit::plain_label(host, name.substr(0, 1), int(px * 0.45f), ui_kit::GOLD);
        initial->set_name("RelicInitial");
        initial->set_horizontal_alignment(TextAlign::Center);
        tile->add_child(std::move(initial));
    }
    return tile;
}

// The parent takes ownership, and the pointer returned is for further set-up during the build.
// `primary` is passed on as the look; a caller that wants a dead button has to disable it as well.
Button *legacy_button(ScreenHost &host, Control &parent, const std::string &text, const std::string &name,
                      std::function<void()> call, bool primary, float w, float h) {
    auto button = widgets::small_button(host.kit(), text, std::move(call), primary, w, h);
    button->set_name(name);
    return parent.add(std::move(button));
}

void legacy_gate_plate(ScreenHost &host, VBoxContainer &box, int64_t gate) {
    auto *plate = box.make_child<PanelContainer>("LegacyGatePlate");
    plate->add_theme_stylebox_override("panel", window_kit::_cell_style());
    plate->tooltip = fill("Raise every relic to level %d to awaken their memories.", {gate});
    auto *row = plate->make_child<HBoxContainer>("LegacyGateRow");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", ui_kit::GAP);
    row->add_child(window_kit::glyph(window_kit::Glyph::Lock, 32, ui_kit::GOLD));
    row->add_child(legacy_label(host, fill("All relics Lv %d", {gate}), ui_kit::FONT_HEADER, ui_kit::GOLD,
                                "LegacyGate"));
}

void legacy_grid(ScreenHost &host, GameState &game, VBoxContainer &box) {
    const bool is_open = hl::open(game);
    const int64_t gate = hl::gate_level(game);
    // The plate also appears when the content is not loaded, even if the gate counts as open. The
    // grid follows in both cases, so the relics can be looked at before they can be used.
    if (!is_open || !hl::doc(game).loaded)
        legacy_gate_plate(host, box, gate);
    auto *grid = box.make_child<GridContainer>("LegacyGrid");
    grid->set_columns(3);
    grid->add_theme_constant_override("h_separation", ui_kit::GAP);
    grid->add_theme_constant_override("v_separation", ui_kit::GAP);
    grid->set_h_size_flags(SizeFlags{Place::Center, false});
    for (const std::string &id : hl::relic_ids(game)) {
        const std::string name = game.part<ProposedEconomy>().relic_name(id);
        auto *cell = grid->make_child<PanelContainer>("LegacyRow_" + id);
        cell->tooltip = name;
        cell->accessible_name = name;
        cell->add_theme_stylebox_override("panel", window_kit::_cell_style());
        cell->set_custom_minimum_size({LEGACY_CELL_TEXT_W + 16, 0});
        // The id is captured by value because the handler runs long after this loop. The column
        // and the stand below ignore the pointer, so that a tap on them reaches the cell.
        window_kit::tap_only(*cell, [&host, id] { relic_card(host, id); });
        auto *column = cell->make_child<VBoxContainer>("LegacyCell");
        column->set_mouse_filter(MouseFilter::Ignore);
        column->set_alignment(BoxAlign::Center);
        column->add_theme_constant_override("separation", 2);
        auto title = legacy_label(host, name, ui_kit::FONT_SMALL, ui_kit::GOLD, "LegacyRelicName");
        title->set_autowrap(TextWrap::Word);
        title->set_max_lines(2);
        title->set_horizontal_alignment(TextAlign::Center);
        title->set_custom_minimum_size({LEGACY_CELL_TEXT_W, 0});
        // The name may wrap onto two lines, so it is fitted against twice the text width, 2 * 186
        // = 372.
        ui_kit::_fit_now(*title, name, LEGACY_CELL_TEXT_W * 2, ui_kit::FONT_SMALL, ui_kit::FONT_BADGE, false);
        // The label's ownership moves into the column here; the plain pointer is kept for the red
        // dot at the end of the loop.
        Label *title_at = column->add(std::move(title));
        auto *stand = column->make_child<CenterContainer>("LegacyStand");
        stand->set_mouse_filter(MouseFilter::Ignore);
        stand->add_child(legacy_tile(host, game, id, LEGACY_RELIC_TILE));
        // The picture is looked up before the control is made, so a missing file leaves no empty
        // space of 40 in the cell.
        if (window_kit::_tex(host, window_kit::Icon(PEDESTAL))) {
            auto pedestal = window_kit::_art(window_kit::Icon(PEDESTAL), 40);
            pedestal->set_name("LegacyPedestal");
            column->add_child(std::move(pedestal));
        }
        const double memory = hl::relic_result_percent(game.state(), id);
        // A relic without memory gets no line at all, where "+0%" would only add noise to the
        // grid.
        if (memory > 0.0) {
            auto kept = ui_kit::plain_label(host, "+" + window_kit::fmt_pct(memory), ui_kit::FONT_SMALL,
                                            ui_kit::GREEN);
            kept->set_name("LegacyMemory");
            kept->set_horizontal_alignment(TextAlign::Center);
            column->add_child(std::move(kept));
        }
        if (!is_open) {
            const int64_t level = hl::relic_level(game, id);
            // Shown only while the gate is closed. Level 7 against a gate of 10 reads "Lv.7 / 10"
            // in bone, and the line turns green from level 10 on. The inner fill runs first
            // because the outer pattern takes its result as text.
            auto line = ui_kit::plain_label(host, fill("%s / %d", {fill("Lv.%d", {level}), gate}),
                                            ui_kit::FONT_SMALL, level >= gate ? ui_kit::GREEN : ui_kit::BONE);
            line->set_name("LegacyRelicLevel");
            line->set_horizontal_alignment(TextAlign::Center);
            column->add_child(std::move(line));
        }
        // On the name: the cell is a container and would lay the dot out as a row.
        if (hl::start_refusal(game, id).empty())
            ui_kit::red_dot(*title_at);
    }
}

void legacy_pips(VBoxContainer &box, const Dict &run) {
    auto *pips = box.make_child<HBoxContainer>("Pips");
    pips->set_alignment(BoxAlign::Center);
    pips->add_theme_constant_override("separation", 8);
    // The clamp bounds the number of controls made, whatever cap the run yields. With a cap of 5
    // and a willpower of 3, pips 0 to 2 are full and 3 and 4 empty; willpower above the cap fills
    // the row and the rest is not shown.
    const int64_t cap = std::clamp<int64_t>(hl::_run_cap(run), 0, 100);
    const int64_t left = json::whole(run, "willpower");
    for (int64_t i = 0; i < cap; ++i) {
        auto *pip =
            pips->make_child<ColorRect>(fill("Pip%d", {i}), i < left ? LEGACY_PIP_FULL : LEGACY_PIP_EMPTY);
        pip->set_custom_minimum_size({22, 22});
        pip->set_mouse_filter(MouseFilter::Ignore);
        if (i < left) {
            // A small highlight on a filled pip.
            auto *shine = pip->make_child<ColorRect>("PipShine", Color::bytes(0xf6, 0xd2, 0x8a));
            // A ColorRect does not lay out its children, so the highlight is placed by its own
            // rectangle within the pip's 22 by 22.
            shine->set_rect(Rect2({4, 4}, {8, 4}));
            shine->set_mouse_filter(MouseFilter::Ignore);
        }
    }
}

// Shows the saved run in one of two forms under a shared head of relic, chance, pips and memory: a
// finished run offers the choice between old and new, and one still going offers the three lanes
// and ABANDON. It changes nothing itself; its buttons act on the saved run and not on the `run`
// passed in.
void legacy_run_panel(ScreenHost &host, GameState &game, VBoxContainer &box, const Dict &run) {
    const hl::Content &c = hl::doc(game);
    const std::string relic = json::text(run, "relic");
    auto *panel = box.make_child<VBoxContainer>("LegacyRunPanel");
    panel->add_theme_constant_override("separation", ui_kit::GAP);
    auto title = ui_kit::plain_label(host, ascii_case::upper(game.part<ProposedEconomy>().relic_name(relic)),
                                     ui_kit::FONT_HEADER, ui_kit::GOLD);
    title->set_name("LegacyRunRelic");
    title->set_horizontal_alignment(TextAlign::Center);
    panel->add_child(std::move(title));
    // One chance serves all the lanes. It is shown large here and repeated on each roll button and
    // in its tooltip.
    const int64_t chance = json::whole(run, "chance");
    auto big = ui_kit::plain_label(host, fill("%d%%", {chance}), 56, ui_kit::BONE);
    big->set_name("LegacyChance");
    big->set_horizontal_alignment(TextAlign::Center);
    panel->add_child(std::move(big));
    legacy_pips(*panel, run);
    // The left figure is the memory the relic holds now, the right one the outcome of the run as
    // it stands, so the two results of KEEP OLD and KEEP NEW can be compared before choosing.
    auto memory = ui_kit::plain_label(
        host,
        fill("Memory  %s%%  →  %s%%", {legacy_tenths(hl::relic_result_percent(game.state(), relic)),
                                       legacy_tenths(hl::outcome(game.data().get(), run))}),
        ui_kit::FONT_BODY, ui_kit::BONE);
    memory->set_name("LegacyMemoryLine");
    memory->set_horizontal_alignment(TextAlign::Center);
    panel->add_child(std::move(memory));

    // A finished run takes no more rolls. The return at the end of this branch leaves out the
    // lanes and ABANDON, so one of the two choices has to be made.
    if (json::flag(run, "done")) {
        auto *keep = panel->make_child<HBoxContainer>("LegacyKeepRow");
        keep->add_theme_constant_override("separation", ui_kit::GAP);
        // The flag of settle() says whether the new result is taken: false on this button, true on
        // the next.
        Button *old_one = legacy_button(
            host, *keep, "KEEP OLD", "LegacyKeepOld",
            [&host] { legacy_act(host, hl::settle(*host.session().game(), false)); }, false, 0, 64);
        Button *new_one = legacy_button(
            host, *keep, "KEEP NEW", "LegacyKeepNew",
            [&host] { legacy_act(host, hl::settle(*host.session().game(), true)); }, true, 0, 64);
        // Both buttons were made with a width of 0, so the expand flags share the row evenly
        // between them.
        old_one->set_h_size_flags(EXPAND_FILL);
        new_one->set_h_size_flags(EXPAND_FILL);
        return;
    }
    const bool rising = hl::leveling(game);
    const int64_t willpower = json::whole(run, "willpower");
    for (const LegacyLane &lane : LEGACY_LANES) {
        const int64_t left = json::whole(run, lane.id);
        auto *card = panel->make_child<PanelContainer>(std::string("LegacyLane_") + lane.id);
        card->add_theme_stylebox_override("panel", window_kit::_cell_style());
        auto *row = card->make_child<HBoxContainer>("LegacyLaneRow");
        row->add_theme_constant_override("separation", ui_kit::GAP);
        auto *text = row->make_child<VBoxContainer>("LegacyLaneText");
        text->set_h_size_flags(EXPAND_FILL);
        text->add_child(ui_kit::plain_label(host, fill("%s  ·  %d left", {lane.title, left}),
                                            ui_kit::FONT_BODY, lane.color));
        std::string note;
        // The id is a C string. Wrapping it in a string_view compares the characters, where == on
        // two pointers would compare addresses.
        if (std::string_view(lane.id) == "training")
            note = fill("+%d willpower", {c.training_gain});
        else if (std::string_view(lane.id) == "glory")
            note = fill("+%d%% memory · 1 willpower", {c.glory_percent});
        else
            note = fill("−%d%% memory if it succeeds — hope it fails · 1 willpower", {c.frustration_percent});
        auto note_label = window_kit::_row_label(host, note, ui_kit::FONT_SMALL, ui_kit::MUTED);
        note_label->set_name("LegacyLaneNote");
        text->add_child(std::move(note_label));
        // Training needs only a try left; the other lanes also need willpower, as their notes say.
        // With 2 glory tries and no willpower, glory is blocked while training stays open if it
        // has tries. An Inheritor who is levelling up blocks all the lanes.
        const bool can = left > 0 && (std::string_view(lane.id) == "training" || willpower > 0) && !rising;
        const std::string id = lane.id;
        Button *roll = legacy_button(
            host, *row, fill("%s\n%d%%", {lane.verb, chance}), std::string("LegacyTry_") + id,
            [&host, id] { legacy_act(host, hl::attempt(*host.session().game(), id)); }, can, 170, 72);
        std::string lane_name = lane.title;
        // Keeps the first letter and lowers the ASCII capitals after it, so "TRAINING" reads
        // "Training" in the tooltip. Starting at begin() + 1 needs a title that is not empty,
        // which holds for the table above.
        std::transform(lane_name.begin() + 1, lane_name.end(), lane_name.begin() + 1,
                       [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; });
        roll->tooltip = fill("Roll at %d%%. Uses one %s try.", {chance, lane_name});
        // `can` served as the primary look above; this is what keeps a blocked lane from being
        // rolled.
        roll->set_disabled(!can);
    }
    panel->add_child(window_kit::_body_spacer());
    // Sends the same settle(false) as KEEP OLD, here for a run that is not done. The button does
    // not depend on tries, willpower or levelling, so it stays on offer when no lane can be
    // rolled.
    legacy_button(
        host, *panel, "ABANDON (relics are lost)", "LegacyAbandon",
        [&host] { legacy_act(host, hl::settle(*host.session().game(), false)); }, false, 0, 56);
}

void legacy_inheritor(ScreenHost &host, GameState &game, VBoxContainer &box) {
    auto *panel = box.make_child<VBoxContainer>("LegacyInheritorPanel");
    panel->add_theme_constant_override("separation", 4);
    auto *head = panel->make_child<HBoxContainer>("LegacyInheritorHead");
    head->add_theme_constant_override("separation", ui_kit::GAP);
    head->add_child(legacy_label(host, "Inheritor", ui_kit::FONT_HEADER, ui_kit::GOLD));
    auto level =
        ui_kit::plain_label(host, fill("Lv.%d", {hl::level(game)}), ui_kit::FONT_HEADER, ui_kit::BONE);
    level->set_name("LegacyInheritor");
    level->set_h_size_flags(EXPAND_FILL);
    head->add_child(std::move(level));
    Button *info = legacy_button(
        host, *head, "i", "LegacyInheritorInfo", [&host] { inheritor_panel(host); }, false,
        window_kit::HELP_SIDE, window_kit::HELP_SIDE);
    // The dot marks the way to the Inheritor's page, which has a LEVEL UP of its own.
    if (hl::can_level_up(game))
        ui_kit::red_dot(*info);

    const bool at_cap = hl::level(game) >= hl::cap(game.data().get());
    // At least 1, because the percentage below divides by it.
    const int64_t need = std::max<int64_t>(1, hl::exp_need(game));
    // At the cap the bar is drawn full whatever experience is stored. Below it, experience beyond
    // the need is cut to the need, so the bar cannot overrun.
    const double value = at_cap ? double(need) : double(std::min(hl::exp_bar(game), need));
    // Multiplied before dividing, as whole numbers would otherwise give 0: 150 of 400 is 15000 /
    // 400 = 37, the half dropped. The clamp holds a surplus at 100%.
    std::string caption = at_cap
                              ? std::string("MAX")
                              : fill("%d%%", {std::clamp<int64_t>(hl::exp_bar(game) * 100 / need, 0, 100)});
    const int64_t left = hl::level_up_left(game);
    // A running level-up replaces the percentage in the caption, while the bar's fill still shows
    // the experience.
    if (left > 0)
        caption = rising_text(left);
    auto bar = window_kit::value_bar(host, value, double(need), window_kit::BAR_FILL, caption);
    bar->set_name("LegacyInheritorBar");
    bar->set_custom_minimum_size({0, 40});
    // The bar's label gets a name of its own while it holds a countdown, so a search by name can
    // tell that from a plain percentage.
    if (left > 0)
        if (Node *text = bar->find("RowBarValue"))
            text->set_name("LegacyLevelTimer");
    panel->add_child(std::move(bar));
}

} // namespace

// Hours, minutes and seconds: 3725 gives "RISING  01:02:05". Hours do not wrap into days, so 90000
// gives "25:00:00", and a negative time reads as zero.
std::string rising_text(int64_t seconds) {
    seconds = std::max<int64_t>(0, seconds);
    return fill("RISING  %02d:%02d:%02d", {seconds / 3600, seconds / 60 % 60, seconds % 60});
}

// Builds the main window from the saved state, with nothing carried over from an earlier one.
// Actions, the back steps of the other two windows and the help sheet all return through here.
// Without a game or with an empty state no window opens.
void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    // A level-up whose timer has ended is written first; its message reaches the player as an event.
    if (hl::doc(*game).loaded && hl::level_up_left(*game) == 0 &&
        json::whole(json::rec(game->state(), hl::KEY), "level_up_end") > 0)
        hl::collect(*game);
    // Opened after the collecting step, so the grid's dots, the Inheritor's level and the LEVEL UP
    // test below all read the state that step leaves.
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    box->set_meta("own_controls", true);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    // The pointer is tested before LEVEL UP is added to it further down; the rest of the window
    // does not depend on the sheet.
    HBoxContainer *actions = window_kit::page_sheet(host);

    auto *tools = box->make_child<HBoxContainer>("LegacyTools");
    tools->set_alignment(BoxAlign::End);
    legacy_button(
        host, *tools, "?", "HerosLegacyHelp", [&host] { _help(host); }, false, window_kit::HELP_SIDE,
        window_kit::HELP_SIDE);

    scene_art::framed(host, *box, "LegacyHallScene", 150, HALL_SCENE, "LegacyHallArt");

    // An empty run means that none is under way, and it alone chooses between the grid and the run
    // panel. A finished run is not empty until it is settled, so its choice comes back each time
    // the window opens.
    const Dict run = hl::run(game->state());
    if (run.empty()) {
        legacy_grid(host, *game, *box);
    } else {
        legacy_run_panel(host, *game, *box, run);
        box->add_child(window_kit::_body_spacer());
    }
    legacy_inheritor(host, *game, *box);
    // Stands outside the branch above, so LEVEL UP is offered with or without a run under way.
    if (hl::can_level_up(*game) && actions) {
        auto up = widgets::small_button(
            host.kit(), "LEVEL UP", [&host] { legacy_act(host, hl::level_up(*host.session().game())); }, true,
            240, 80);
        up->set_name("LegacyLevelUp");
        up->add_theme_font_size_override("font_size", 24);
        actions->add_child(std::move(up));
    }
}

// Ends at one of three stages: at the cap only the "MAX" line, during a level-up the line and its
// timer, and otherwise the quest with LEVEL UP once it is allowed.
void inheritor_panel(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    VBoxContainer *box = window_kit::window(host, "Inheritor", INHERITOR_NAME);
    // Back builds the main window anew and does not bring back a kept one, so it shows the state
    // as it is by then.
    host.modals().set_modal_back([&host] { show(host); });
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    const int64_t level = hl::level(*game);
    const bool at_cap = level >= hl::cap(game->data().get());
    const std::string progress =
        at_cap ? std::string("MAX") : fill("%d / %d", {hl::exp_bar(*game), hl::exp_need(*game)});
    auto line = ui_kit::plain_label(host, fill("INHERITOR LV. %d  ·  %s", {level, progress}),
                                    ui_kit::FONT_HEADER, ui_kit::GOLD);
    line->set_name("LegacyInheritorLine");
    line->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(line));
    if (at_cap)
        return;
    if (const int64_t left = hl::level_up_left(*game); left > 0) {
        auto timer = ui_kit::plain_label(host, rising_text(left), ui_kit::FONT_BODY, ui_kit::BONE);
        timer->set_name("LegacyInheritorTimer");
        timer->set_horizontal_alignment(TextAlign::Center);
        box->add_child(std::move(timer));
        return;
    }
    const hl::Quest q = hl::quest(*game);
    // A quest without text adds no line, and one with a total of 0 gets no counter. With 2 of 5
    // done the text ends in "(2/5)", and it turns green when the quest is met.
    if (!q.text.empty()) {
        std::string text = q.text;
        if (q.total > 0)
            text += fill("  (%d/%d)", {q.done, q.total});
        auto condition =
            window_kit::_row_label(host, text, ui_kit::FONT_BODY, q.met ? ui_kit::GREEN : ui_kit::BONE);
        condition->set_name("LegacyQuest");
        condition->set_horizontal_alignment(TextAlign::Center);
        box->add_child(std::move(condition));
    }
    // Reached only below the cap and with no timer running. can_level_up decides here, not q.met,
    // which only colours the quest's line.
    if (hl::can_level_up(*game)) {
        auto *row = box->make_child<CenterContainer>("LegacyLevelUpRow");
        legacy_button(
            host, *row, "LEVEL UP", "LegacyLevelUp",
            [&host] { legacy_act(host, hl::level_up(*host.session().game())); }, true, 240, 56);
    }
}

// Shows one relic with its effect, memory and spare copies, and offers INHERIT. The button is live
// when start_refusal is empty; otherwise it stays visible but disabled, with the reason beneath
// it.
void relic_card(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    VBoxContainer *box = window_kit::window(host, game->part<ProposedEconomy>().relic_name(id), RELIC_NAME);
    host.modals().set_modal_back([&host] { show(host); });
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    auto *stand = box->make_child<CenterContainer>("LegacyRelicTile");
    stand->add_child(legacy_tile(host, *game, id, 120));
    const std::string effect =
        json::text(game->part<ProposedEconomy>().relic_catalog_row(*game, id), "effect_label");
    // A relic whose catalog row has no effect text gets no empty line in its place.
    if (!effect.empty()) {
        auto label = legacy_label(host, effect, ui_kit::FONT_BODY, ui_kit::GOLD, "LegacyRelicEffect");
        label->set_horizontal_alignment(TextAlign::Center);
        box->add_child(std::move(label));
    }
    auto memory = ui_kit::plain_label(
        host,
        fill("Memory +%s%%  ·  spare copies %d",
             {legacy_tenths(hl::relic_result_percent(game->state(), id)), hl::spare_copies(*game, id)}),
        ui_kit::FONT_BODY, ui_kit::BONE);
    memory->set_name("LegacyRelicMemory");
    memory->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(memory));
    const std::string refusal = hl::start_refusal(*game, id);
    auto *row = box->make_child<CenterContainer>("LegacyStartRow");
    // The start is asked for when the button is tapped, with the game fetched anew, so
    // heros_legacy::start answers for the state at that moment and not for the one this card was
    // drawn from.
    Button *inherit = legacy_button(
        host, *row, "INHERIT", "LegacyStart_" + id,
        [&host, id] { legacy_act(host, hl::start(*host.session().game(), id)); }, refusal.empty(), 240, 56);
    if (refusal.empty())
        return;
    inherit->set_disabled(true);
    // The player's words for why, the first that applies.
    std::string why = refusal;
    // The refusal is already decided, and these tests only choose its wording. A closed gate hides
    // the other two reasons, and levelling hides a lack of copies. If none of the three holds,
    // `why` keeps the text that start_refusal gave.
    if (!hl::open(*game))
        why = fill("Every relic must reach level %d first.", {hl::gate_level(*game)});
    else if (hl::leveling(*game))
        why = "Your Inheritor is still levelling.";
    else if (hl::spare_copies(*game, id) < hl::doc(*game).copies_per_attempt)
        why = "Needs a spare copy of this relic.";
    // The same words go into the tooltip and into a line under the button, so the reason can also
    // be read without pointing at it.
    inherit->tooltip = why;
    auto reason = window_kit::_row_label(host, why, ui_kit::FONT_SMALL, ui_kit::MUTED);
    reason->set_name("LegacyStartReason");
    reason->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(reason));
}

// Opens the help with the gate level filled in and returns to the main window afterwards. A
// missing game gives a level of 0 and does not keep the sheet from opening; show() then does
// nothing on the way back.
void _help(ScreenHost &host) {
    GameState *game = host.session().game();
    const int64_t gate = game ? hl::gate_level(*game) : 0;
    help_sheet::open(host, "heros_legacy", Dict{{"level", gate}}, [&host] { show(host); });
}

} // namespace heros_legacy_ui
