/*
 * Builds the screens where a companion's duels are chosen and started and its costumes are put on.
 * The board draws one tier of stands; a tap opens duel_window, which shows either the next grade's
 * duel_card or a picture with its state and rewards. The card's button calls co::start_duel and,
 * on success, closes the window and goes to the battle. A tapped costume is stored in
 * Kept::look_pick before the look page is opened again, and _look_pick reads it back. Pages are
 * rebuilt from the game state rather than updated in place.
 */
#include "screens/companions/witness_support_duel_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "companions/companion_options.h"
#include "companions/witness_support.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/companions/witness_support_ui.h"
#include "ui/ally_menu_kit.h"
#include "ui/button_states.h"
#include "ui/dungeon_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/icon_help.h"
#include "ui/option_lines_ui.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/scroll_tap_button.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cstdio>

namespace witness_support_duel_ui {

namespace {

namespace ws = witness_support;
namespace co = companion_options;
namespace wu = witness_support_ui;

// The name kept() stores the Kept struct under and finds it by again.
constexpr const char *DUEL_KEPT = "SupportDuelKept";
constexpr const char *DUEL_HELP_LINE = "Beat a companion's rival to win its costume and open its next option "
                                       "line. Each win is a new, harder rival.";
// The board is filled row by row with one stand per entry of ws::IDS, so this has to equal the
// number of companions. With any other value a column would no longer belong to one companion.
constexpr int DUEL_GRID_COLUMNS = 4;
constexpr int DUEL_COSTUME_COLUMNS = 5;

// Centred text is the default here; a caller that needs another alignment sets it afterwards, as
// _appearance does for the costume's name and effect.
std::unique_ptr<Label> duel_text(ScreenHost &host, const std::string &text, int size, Color colour,
                                 const std::string &name) {
    auto label = wu::filled_text(host, text, size, colour, name);
    label->set_horizontal_alignment(TextAlign::Center);
    return label;
}

// The static empty list gives the reference something lasting to point to when the game has no
// content data, so callers can loop over or search the result without a check of their own.
const std::vector<co::Costume> &duel_rows(GameState &game, std::string_view id) {
    static const std::vector<co::Costume> none;
    return game.data() ? co::costumes(*game.data(), id) : none;
}

// The picture of a grade's costume, a black shape unless `shown`.
std::unique_ptr<TextureRect> duel_costume(ScreenHost &host, std::string_view id, int64_t grade, float side,
                                          bool shown) {
    // costume_actor turns the companion and grade into the actor to draw, so the board, the card
    // and the grade window all show the same art for a grade.
    auto picture = wu::costume_picture(wu::costume_actor(host, id, grade), side);
    picture->set_name("DuelCostume");
    picture->set_meta(screen_pass::NO_TILE_BACKING, Value(true));
    // Modulating multiplies the picture's colours, so black wipes out the detail and leaves the
    // outline.
    if (!shown)
        picture->set_modulate(SILHOUETTE);
    return picture;
}

// An amount under its icon; a tap explains the icon.
std::unique_ptr<Control> duel_reward(ScreenHost &host, const char *icon, const std::string &title,
                                     int64_t amount, const std::string &name) {
    auto column = std::make_unique<VBoxContainer>(name);
    column->add_theme_constant_override("separation", 2);
    column->set_alignment(BoxAlign::Center);
    auto art = window_kit::_art(window_kit::Icon(icon), 40);
    art->set_h_size_flags(SizeFlags{Place::Center, false});
    // The column takes ownership and hands back a reference. The moved-from pointer is empty by
    // then, so the tip has to be attached through `placed`.
    Control &placed = *column->add(std::move(art));
    window_kit::tip(placed, window_kit::Icon(icon), title);
    column->add_child(duel_text(host, BigNumber::short_text(double(amount)), ui_kit::FONT_SMALL, ui_kit::BONE,
                                name + "Amount"));
    return column;
}

// "Win:" and the grade's Diamonds and Hollow Jade as chips.
void duel_reward_chips(ScreenHost &host, Control &parent, int64_t diamonds, int64_t jade) {
    // Serves the grades duel_window shows without a duel card, those already won or still closed;
    // duel_card builds its own row with larger icons.
    auto *row = parent.make_child<HBoxContainer>("DuelRewardChips");
    row->add_theme_constant_override("separation", 8);
    row->set_alignment(BoxAlign::Center);
    row->add_child(
        duel_text(host, ui_kit::tr_text(host, "Win:"), ui_kit::FONT_BODY, ui_kit::BONE, "DuelWin"));
    row->add(dungeon_kit::info_chip(host, DIAMOND_ICON, BigNumber::short_text(double(diamonds))))
        ->set_name("DuelDiamonds");
    row->add(dungeon_kit::info_chip(host, wu::JADE_ICON, BigNumber::short_text(double(jade))))
        ->set_name("DuelJade");
}

// A framed cell of the costume grid or the board, `frame` at `width`.
std::shared_ptr<StyleBoxFlat> duel_frame(Color frame, float width) {
    return ui_kit::edged(Color(0.08f, 0.06f, 0.05f, 0.9f), frame, width, 6);
}

// One stand of the board.
void duel_stand(ScreenHost &host, GridContainer &grid, GameState &game, std::string_view id, int64_t grade) {
    const Dict &state = game.state();
    // The step is the highest grade won, and grades are won in order. At step 9, grades 1 to 9 are
    // won, 10 is next and 11 onwards are closed. A companion who has not joined has no next stand,
    // so its grade 1 gets no gold frame.
    const int64_t step = co::member(state, id).step;
    const bool won = step >= grade;
    const bool next = step + 1 == grade && ws::joined(state, id);
    auto stand = std::make_unique<ScrollTapButton>(fill("SupportStand_%s_%d", {std::string(id), grade}));
    if (next)
        button_states::one_look(*stand, duel_frame(NEXT_FRAME, 3));
    else
        button_states::bare(*stand);
    stand->set_h_size_flags(EXPAND_FILL);
    stand->set_custom_minimum_size({STAND_ART + 8, STAND_H});
    stand->set_meta("won", Value(won));
    stand->set_meta("next", Value(next));
    // The callback runs long after this function has returned, so it keeps its own string instead
    // of the string_view. It is connected for won and closed stands too, since duel_window has a
    // view for each case.
    ScreenHost *h = &host;
    const std::string cid(id);
    stand->pressed.connect([h, cid, grade] {
        h->feedback().play_ui_cue("click");
        duel_window(*h, cid, grade);
    });
    auto *column = stand->make_child<VBoxContainer>("StandColumn");
    column->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 4);
    column->add_theme_constant_override("separation", 2);
    // The column covers the whole button, so it and the pedestal parts ignore the mouse and leave
    // the tap to the stand.
    column->set_mouse_filter(MouseFilter::Ignore);
    auto *base = column->make_child<PanelContainer>("StandPedestal");
    base->add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
    base->set_mouse_filter(MouseFilter::Ignore);
    base->set_h_size_flags(SizeFlags{Place::Center, false});
    auto pedestal = window_kit::_art(window_kit::Icon(PEDESTAL), STAND_ART);
    pedestal->set_mouse_filter(MouseFilter::Ignore);
    pedestal->set_meta(screen_pass::NO_TILE_BACKING, Value(true));
    base->add_child(std::move(pedestal));
    // The costume stands on the plinth.
    auto *figure = base->make_child<MarginContainer>("StandFigure");
    // Lifts the figure off the bottom edge so its feet meet the plinth's top: 84 * 0.18 is 15.12,
    // cut to a margin of 15. The figure itself is drawn at 0.8 of the plinth's size.
    figure->add_theme_constant_override("margin_bottom", int(STAND_ART * 0.18f));
    figure->set_mouse_filter(MouseFilter::Ignore);
    figure->add_child(duel_costume(host, id, grade, STAND_ART * 0.8f, won));
    // The grade stays with the word before it.
    const std::string name = costume_name(host, id, grade);
    // Replaces the last space with a non-breaking one, so a name ending in "Costume 12" wraps
    // before "Costume" and the number is not left alone on the second line. A name without a space
    // is used as it is.
    const size_t space = name.rfind(' ');
    const std::string kept_whole =
        space == std::string::npos ? name : name.substr(0, space) + "\u00a0" + name.substr(space + 1);
    auto label = duel_text(host, kept_whole, ui_kit::FONT_SMALL, won || next ? ui_kit::BONE : ui_kit::MUTED,
                           "StandName");
    label->set_autowrap(TextWrap::WordSmart);
    label->set_max_lines(2);
    label->set_overrun(TextOverrun::Ellipsis);
    column->add_child(std::move(label));
    // From here the grid owns the stand, so the red dot goes on through the returned reference.
    Button &placed = *grid.add(std::move(stand));
    // The preview is asked for just the next stand, because && stops early on the others. The dot
    // therefore marks a duel that can be started now, while the gold frame marks the next one
    // whether or not it is ready.
    if (next && json::flag(co::duel_preview(game, id), "ok"))
        dungeon_kit::red_dot(placed);
}

// One cell of the costume grid.
void duel_costume_cell(ScreenHost &host, GridContainer &grid, const Dict &state, std::string_view id,
                       const co::Costume &row, bool worn, bool picked) {
    const bool open = co::costume_open(state, id, row);
    auto cell = std::make_unique<ScrollTapButton>("SupportCostume_" + row.actor);
    // Worn wins over picked when a costume is both, so the frame colour keeps telling what the
    // companion wears. Either state gets the thick frame of 4, other cells a frame of 1.
    const Color frame = worn ? WORN_FRAME : picked ? PICKED_FRAME : CELL_FRAME;
    button_states::one_look(*cell, duel_frame(frame, worn || picked ? 4 : 1));
    cell->set_custom_minimum_size({CELL_ART + 12, CELL_ART + 12});
    cell->set_meta("open", Value(open));
    cell->set_meta("worn", Value(worn));
    cell->set_meta("picked", Value(picked));
    ScreenHost *h = &host;
    const std::string cid(id), actor = row.actor;
    // A tap only picks the costume for the detail row; wearing it takes the EQUIP button. That is
    // why closed costumes can be tapped as well. The pick is stored before the page is shown again
    // so that the rebuilt page can find it.
    cell->pressed.connect([h, cid, actor] {
        h->feedback().play_ui_cue("click");
        kept(*h).look_pick[cid] = actor;
        wu::show_page(*h, cid, "look");
    });
    auto *stack = cell->make_child<PanelContainer>("CostumeStack");
    stack->add_theme_stylebox_override("panel", std::make_shared<StyleBoxEmpty>());
    stack->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 6);
    stack->set_mouse_filter(MouseFilter::Ignore);
    auto picture = wu::costume_picture(row.actor, CELL_ART);
    picture->set_meta(screen_pass::NO_TILE_BACKING, Value(true));
    if (!open)
        picture->set_modulate(CLOSED_COSTUME);
    stack->add_child(std::move(picture));
    // Added after the picture so that the grade that opens the costume is drawn on top of the
    // dimmed art.
    if (!open) {
        auto grade = duel_text(host, fill(ui_kit::tr_text(host, "ADV %d"), {row.grade}), ui_kit::FONT_SMALL,
                               ui_kit::BONE, "CostumeGrade");
        grade->set_vertical_alignment(TextVAlign::Center);
        stack->add_child(std::move(grade));
    }
    if (worn) {
        auto check = window_kit::_art(window_kit::Icon(window_kit::CHECK_ICON), 24);
        check->set_name("CostumeWorn");
        // End across and Begin down put the tick in the cell's top right corner.
        check->set_h_size_flags(SizeFlags{Place::End, false});
        check->set_v_size_flags(SizeFlags{Place::Begin, false});
        stack->add_child(std::move(check));
    }
    grid.add_child(std::move(cell));
}

} // namespace

// Returns the live struct, not a copy: assigning to adv_tier or look_pick through this reference
// is all it takes to keep a value.
Kept &kept(ScreenHost &host) {
    return option_lines_ui::kept<Kept>(host, DUEL_KEPT);
}

// An id without a definition falls back to the id itself as the name, so the title is still
// readable. The name is translated first and then put into the translated pattern.
std::string costume_name(ScreenHost &host, std::string_view id, int64_t grade) {
    const ws::Definition *d = ws::definition(id);
    return fill(ui_kit::tr_text(host, "%s Costume %d"),
                {ui_kit::tr_text(host, std::string(d ? d->name : id)), grade});
}

std::string costume_effect(int64_t grade) {
    const std::vector<double> effect = co::grade_effect(grade);
    if (effect.empty())
        return "Base look";
    if (effect.size() < 2)
        return "Promotion option +1";
    // %g drops trailing zeros, so 2.0 prints as "2". It writes at most six significant digits,
    // which fits well within 32 characters.
    char band[32];
    std::snprintf(band, sizeof band, "%g", effect[1]);
    return fill("Option line %d x%s", {int64_t(effect[0]), std::string(band)});
}

// Out-of-range values, -1 among them, mean "not set" and fall through to the next source. Dividing
// the lowest step by 7 gives the tier that holds that companion's next grade: step 6 gives tier 0
// (grades 1 to 7), step 7 gives tier 1 (grades 8 to 14). Step 49 would give 7 and is clamped to 6.
int board_tier(int asked, int64_t kept_tier, int64_t lowest_step) {
    if (asked >= 0 && asked < TIERS)
        return asked;
    if (kept_tier >= 0 && kept_tier < TIERS)
        return int(kept_tier);
    return int(std::clamp<int64_t>(lowest_step / 7, 0, TIERS - 1));
}

// Returns null and adds nothing when no game is running. The card has three states: done when all
// steps are won, ready when the preview's "ok" is set, and otherwise locked.
PanelContainer *duel_card(ScreenHost &host, Control &parent, std::string_view id,
                          std::function<void()> on_done) {
    GameState *game = host.session().game();
    if (!game)
        return nullptr;
    const Dict &state = game->state();
    const int64_t step = co::member(state, id).step;
    const Dict preview = co::duel_preview(*game, id);
    const bool done = step >= co::STEPS;
    const bool ready = json::flag(preview, "ok");
    auto *card = parent.add(window_kit::row_card(done ? "done" : ready ? "ready" : ""));
    card->set_name("SupportDuelCard");
    card->set_meta("tint", Value(done ? "done" : ready ? "ready" : "plain"));
    auto *column = card->make_child<VBoxContainer>("DuelColumn");
    column->add_theme_constant_override("separation", 8);
    column->set_mouse_filter(MouseFilter::Pass);
    // The grade on show is the next one to win. Once all steps are won there is no next, so the
    // last grade stays on the card, now in full colour.
    const int64_t grade = std::min<int64_t>(step + 1, co::STEPS);
    column->add_child(
        duel_text(host, costume_name(host, id, grade), ui_kit::FONT_HEADER, ui_kit::GOLD, "DuelTitle"));
    if (!done) {
        const int64_t stage = json::whole(preview, "stage");
        // The stage only colours the recommendation. Whether the duel can start is decided by the
        // preview's "ok", not by this comparison.
        const bool reached = json::whole(state, "highest_stage") >= stage;
        column->add_child(duel_text(host, fill(ui_kit::tr_text(host, "Recommended: Stage %d"), {stage}),
                                    ui_kit::FONT_SMALL, reached ? ui_kit::GREEN : BELOW_STAGE, "DuelStage"));
    }
    auto bar = ally_menu_kit::bar(host, double(std::min(step, co::STEPS)), double(co::STEPS),
                                  fill("%d/%d", {std::min(step, co::STEPS), co::STEPS}));
    bar->set_name("DuelProgress");
    column->add_child(std::move(bar));
    auto picture = duel_costume(host, id, grade, CARD_ART, done);
    picture->set_h_size_flags(SizeFlags{Place::Center, false});
    column->add_child(std::move(picture));
    if (!done) {
        auto *rewards = column->make_child<HBoxContainer>("DuelRewards");
        rewards->add_theme_constant_override("separation", 14);
        rewards->set_alignment(BoxAlign::Center);
        rewards->add_child(
            duel_text(host, ui_kit::tr_text(host, "Win:"), ui_kit::FONT_BODY, ui_kit::BONE, "DuelWin"));
        rewards->add_child(duel_reward(host, DIAMOND_ICON, ui_kit::tr_text(host, "Diamonds"),
                                       json::whole(preview, "diamonds"), "DuelDiamonds"));
        rewards->add_child(duel_reward(host, wu::JADE_ICON, ui_kit::tr_text(host, "Hollow Jade"),
                                       json::whole(preview, "jade"), "DuelJade"));
        auto *costume = rewards->make_child<VBoxContainer>("DuelCostumeReward");
        costume->set_alignment(BoxAlign::Center);
        costume->tooltip = ui_kit::tr_text(host, "Opens the next option line and costume");
        costume->add_child(duel_text(host, "+1", ui_kit::FONT_BODY, ui_kit::GOLD, "DuelCostumePlus"));
        costume->add_child(duel_text(host, ui_kit::tr_text(host, "Costume"), ui_kit::FONT_SMALL, ui_kit::BONE,
                                     "DuelCostumeWord"));
        // A count of zero adds no line at all. The text goes into the column, below the reward
        // row.
        const int64_t same = json::whole(preview, "same_element");
        if (same > 0)
            column->add_child(
                duel_text(host, fill(ui_kit::tr_text(host, "%d same-element skills raise its HP"), {same}),
                          ui_kit::FONT_SMALL, BELOW_STAGE, "DuelSameElement"));
    }
    // The button outlives this call, so it holds the host pointer, its own copy of the id and a
    // copy of on_done.
    ScreenHost *h = &host;
    const std::string cid(id);
    auto button = wu::action_button(
        host, done ? "DONE" : "DUEL",
        [h, cid, on_done] {
            // The game is fetched again at the press instead of being captured, since the one the
            // card was drawn from may be gone by then.
            GameState *g = h->session().game();
            if (!g)
                return;
            // The result's "ok" decides what follows, not the readiness seen when the card was
            // drawn. Its message is toasted for both outcomes.
            const Dict result = co::start_duel(*g, cid);
            h->feedback()._toast_message(json::text(result, "message"));
            if (json::flag(result, "ok")) {
                // The window is closed before the route changes, so it does not stay open over the
                // battle. The return keeps the error cue and on_done for refusals.
                h->modals()._close_modal();
                h->routes()._navigate(HostRoutes::ROUTE_BATTLE);
                return;
            }
            h->feedback().play_ui_cue("error");
            // on_done is empty by default, and calling an empty std::function throws, hence the
            // test.
            if (on_done)
                on_done();
        },
        "SupportDuelStart", ready && !done);
    button->set_disabled(done || !ready);
    // The lock marks a duel that is not available yet. A finished companion has a disabled button
    // too, but it reads DONE and gets no lock.
    if (!done && !ready) {
        auto lock = window_kit::_art(window_kit::Icon(window_kit::LOCK_ICON), 28);
        lock->set_name("DuelLock");
        lock->set_mouse_filter(MouseFilter::Ignore);
        lock->set_anchors_and_offsets_preset(LayoutPreset::CenterLeft, 12);
        button->add_child(std::move(lock));
    }
    wu::add_action(*column, std::move(button));
    return card;
}

// Passes no on_done, so after a refused start the page stays as it is, with the message and the
// error sound as the answer.
void _duel(ScreenHost &host, VBoxContainer &body, std::string_view id) {
    body.add_child(window_kit::_body_spacer());
    duel_card(host, body, id);
    body.add_child(window_kit::_body_spacer());
}

// Tabs, the back of duel_window and a refused duel all come through here, and each call builds the
// board anew. Without an asked tier the kept one is used, so a player returns to the tier they
// left.
void advancement(ScreenHost &host, int asked) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict &state = game->state();
    // Starts at the maximum so that any companion's step can lower it. The result matters only
    // until a tier has been kept.
    int64_t lowest = co::STEPS;
    for (std::string_view id : ws::IDS)
        lowest = std::min(lowest, co::member(state, id).step);
    Kept &keep = kept(host);
    const int tier = board_tier(asked, keep.adv_tier, lowest);
    // Stored even when it came from the lowest step, so later calls stay on this tier although the
    // companions have advanced since.
    keep.adv_tier = tier;
    VBoxContainer *box = window_kit::window(host, "Advancement", BOARD_NAME);
    if (!box)
        return;
    window_kit::page_sheet(host);
    box->set_meta("tier", Value(int64_t(tier)));
    box->add_theme_constant_override("separation", 10);
    ScreenHost *h = &host;
    auto help = widgets::small_button(
        host.kit(), "?",
        [h] {
            icon_help::open(*h, window_kit::Icon(window_kit::BATTLE_GLYPH), "DUEL",
                            ui_kit::tr_text(*h, DUEL_HELP_LINE));
        },
        false);
    help->set_name("AdvancementHelp");
    auto *top = box->make_child<HBoxContainer>("AdvancementTop");
    top->set_alignment(BoxAlign::End);
    top->add_child(std::move(help));

    // The three lists run in parallel: entry t of each holds the caption, action and node name of
    // tier t.
    std::vector<std::string> captions;
    std::vector<std::function<void()>> actions;
    std::vector<std::string> names;
    for (int t = 0; t < TIERS; ++t) {
        captions.emplace_back(TIER_NAMES[size_t(t)]);
        actions.emplace_back([h, t] { advancement(*h, t); });
        names.push_back(fill("AdvancementTier%d", {int64_t(t)}));
    }
    HBoxContainer *tabs = ally_menu_kit::pill_row(*box, captions, tier, actions, names, 0);
    // Stretches the pills to share the row's width; children that are not Controls are skipped by
    // the cast.
    for (Node *child : tabs->children_copy())
        if (auto *pill = dynamic_cast<Control *>(child))
            pill->set_h_size_flags(EXPAND_FILL);

    auto *grid = box->make_child<GridContainer>("AdvancementGrid");
    grid->set_columns(DUEL_GRID_COLUMNS);
    grid->add_theme_constant_override("h_separation", 6);
    grid->add_theme_constant_override("v_separation", 8);
    grid->set_h_size_flags(EXPAND_FILL);
    // Grades run from 7 * tier + 1, so tier 2 shows 15 to 21. With the companions in the inner
    // loop, a row holds one grade across all of them and a column follows one companion upwards.
    for (int64_t grade = 7 * tier + 1; grade <= 7 * tier + 7; ++grade)
        for (std::string_view id : ws::IDS)
            duel_stand(host, *grid, *game, id, grade);
}

// Does nothing without a game or for an unknown id. Otherwise the grade's place relative to the
// companion's step chooses between the duel card and a view without a button.
void duel_window(ScreenHost &host, std::string_view id, int64_t grade) {
    GameState *game = host.session().game();
    if (!game || !ws::definition(id))
        return;
    // Brings any number into the valid grades, so 0 opens grade 1 and a number past the end opens
    // the last.
    grade = std::clamp<int64_t>(grade, 1, co::STEPS);
    VBoxContainer *box = window_kit::window(host, costume_name(host, id, grade), DUEL_NAME);
    if (!box)
        return;
    box->set_meta("support_id", Value(std::string(id)));
    box->set_meta("grade", Value(grade));
    box->add_theme_constant_override("separation", 10);
    ScreenHost *h = &host;
    // The back action asks for no tier, so the board reopens on the kept one.
    host.modals().set_modal_back([h] { advancement(*h); });
    const Dict &state = game->state();
    const int64_t step = co::member(state, id).step;
    // duel_card takes no grade and works out step + 1 itself, so it may be used only when that is
    // the grade asked for. With all steps won this cannot match, and the last grade gets the
    // "Won." view.
    if (grade == step + 1) {
        duel_card(host, *box, id, [h] { advancement(*h); });
        return;
    }
    const bool won = step >= grade;
    auto picture = duel_costume(host, id, grade, CARD_ART, won);
    picture->set_h_size_flags(SizeFlags{Place::Center, false});
    box->add_child(std::move(picture));
    // A grade that is not won here lies at least two above the step, so the text names the one
    // just before it: at step 3, grade 6 reads "Requires Advancement 5."
    box->add_child(
        won ? duel_text(host, ui_kit::tr_text(host, "Won."), ui_kit::FONT_BODY, ui_kit::GREEN, "DuelState")
            : duel_text(host, fill(ui_kit::tr_text(host, "Requires Advancement %d."), {grade - 1}),
                        ui_kit::FONT_BODY, ui_kit::MUTED, "DuelState"));
    // The order is fixed: diamonds first, Hollow Jade second. The chips are shown for won grades
    // as well.
    const std::array<int64_t, 2> reward = co::rewards(game->data().get(), id, grade);
    duel_reward_chips(host, *box, reward[0], reward[1]);
}

std::string _look_pick(ScreenHost &host, std::string_view id) {
    GameState *game = host.session().game();
    if (!game)
        return "";
    const Kept &keep = kept(host);
    // The kept pick is checked against the companion's current costumes. One that is no longer
    // among them is passed over but not erased. std::less<> in the map lets the string_view be
    // looked up without building a string.
    if (auto at = keep.look_pick.find(id); at != keep.look_pick.end())
        if (co::costume(duel_rows(*game, id), at->second))
            return at->second;
    const std::optional<co::Costume> worn = co::worn(*game, id);
    return worn ? worn->actor : "";
}

// Draws the grid and, below it, the detail of `picked`. It does not read the kept pick itself, so
// the caller has to pass it in.
void _appearance(ScreenHost &host, VBoxContainer &body, std::string_view id, const std::string &picked) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict &state = game->state();
    const std::vector<co::Costume> &rows = duel_rows(*game, id);
    const std::optional<co::Costume> worn = co::worn(*game, id);
    auto *grid = body.make_child<GridContainer>("SupportCostumes");
    grid->set_columns(DUEL_COSTUME_COLUMNS);
    grid->add_theme_constant_override("h_separation", 6);
    grid->add_theme_constant_override("v_separation", 6);
    for (const co::Costume &row : rows)
        duel_costume_cell(host, *grid, state, id, row, worn && worn->actor == row.actor, row.actor == picked);
    // An empty or unknown pick finds nothing, and the page then ends with the grid. The pointer
    // leads into `rows`, so it is used only while that list is.
    const co::Costume *chosen = co::costume(rows, picked);
    if (!chosen)
        return;
    const bool open = co::costume_open(state, id, *chosen);
    const bool is_worn = worn && worn->actor == chosen->actor;
    auto *detail = body.make_child<HBoxContainer>("SupportCostumeDetail");
    detail->add_theme_constant_override("separation", 10);
    auto picture = wu::costume_picture(chosen->actor, CELL_ART);
    picture->set_meta(screen_pass::NO_TILE_BACKING, Value(true));
    if (!open)
        picture->set_modulate(CLOSED_COSTUME);
    detail->add_child(std::move(picture));
    auto *text = detail->make_child<VBoxContainer>("CostumeText");
    text->set_h_size_flags(EXPAND_FILL);
    auto name =
        duel_text(host, ui_kit::tr_text(host, chosen->name), ui_kit::FONT_BODY, ui_kit::GOLD, "CostumeName");
    name->set_horizontal_alignment(TextAlign::Left);
    text->add_child(std::move(name));
    auto effect = duel_text(host, ui_kit::tr_text(host, costume_effect(chosen->grade)), ui_kit::FONT_SMALL,
                            open ? ui_kit::BONE : ui_kit::MUTED, "CostumeEffect");
    effect->set_horizontal_alignment(TextAlign::Left);
    text->add_child(std::move(effect));
    ScreenHost *h = &host;
    const std::string cid(id), actor = chosen->actor;
    // Worn is tested first, then open. A closed costume's caption gives the advancement that opens
    // it, such as "ADV 5", and its button is disabled and carries a lock.
    const std::string caption = is_worn ? "EQUIPPED" : open ? "EQUIP" : fill("ADV %d", {chosen->grade});
    auto button = widgets::small_button(
        host.kit(), caption,
        [h, cid, actor] {
            GameState *g = h->session().game();
            if (!g)
                return;
            // Success makes no sound or toast here; the redrawn page shows it through the moved
            // tick and the EQUIPPED caption. A refusal plays the error cue and toasts its message.
            const Dict result = co::equip(*g, cid, actor);
            if (!json::flag(result, "ok")) {
                h->feedback().play_ui_cue("error");
                h->feedback()._toast_message(json::text(result, "message"));
            }
            // Runs after a refusal too, so the page matches the game state in both cases.
            wu::show_page(*h, cid, "look");
        },
        open && !is_worn, 150);
    button->set_name("SupportEquip");
    button->set_disabled(is_worn || !open);
    button->set_v_size_flags(SizeFlags{Place::Center, false});
    if (!open && !is_worn) {
        auto lock = window_kit::_art(window_kit::Icon(window_kit::LOCK_ICON), 24);
        lock->set_name("EquipLock");
        lock->set_mouse_filter(MouseFilter::Ignore);
        button->add_child(std::move(lock));
    }
    detail->add_child(std::move(button));
}

} // namespace witness_support_duel_ui
