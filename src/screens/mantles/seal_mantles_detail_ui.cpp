// The mantle detail window and its Enhance tab.
#include "base/ascii_case.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "mantles/seal_mantles.h"
#include "screens/mantles/seal_mantles_parts.h"
#include "screens/mantles/seal_mantles_ui.h"
#include "ui/hold_repeat.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace seal_mantles_ui {

namespace {

namespace wk = window_kit;
namespace sp = seal_mantles_parts;

// The buttons appear in this order, and remembered_amount accepts only values found here, so a new
// amount needs just an entry in this table. AMOUNT_MAX stands for the MAX button.
constexpr int64_t AMOUNTS[] = {1, 10, 100, AMOUNT_MAX};

// A stored amount that is not in AMOUNTS falls back to 1: 10 stays 10, 25 becomes 1. Callers can
// therefore rely on getting an amount that has a button.
int64_t remembered_amount(ScreenHost &host) {
    const int64_t a = json::whole(host.meta(), AMOUNT_META, 1);
    return std::find(std::begin(AMOUNTS), std::end(AMOUNTS), a) != std::end(AMOUNTS) ? a : 1;
}

int64_t splinters(const GameState &game) {
    return json::whole(json::rec(game.state(), "equipment_collection"), "cubes");
}

void grade_line(ScreenHost &host, VBoxContainer &box, const GameState &game, const List &rows, size_t at) {
    const Dict &row = rows[at].get_object();
    auto chip = ui_kit::plain_label(
        host,
        fill("G%d  +%d/%d", {json::whole(row, "grade"), json::whole(row, "enhancement_level"),
                             json::whole(row, "enhancement_cap")}),
        ui_kit::FONT_HEADER, ui_kit::GOLD);
    chip->set_name("MantleGradeChip");
    chip->set_horizontal_alignment(TextAlign::Center);
    box.add_child(std::move(chip));
    auto *line = box.make_child<HBoxContainer>("MantlePortraitLine");
    line->set_alignment(BoxAlign::Center);
    line->set_mouse_filter(MouseFilter::Ignore);
    line->add_theme_constant_override("separation", 12);
    ScreenHost *h = &host;
    // The target row is read only if the step is possible. On the last of 5 rows, index 4, the
    // right arrow is given 5, which lies past the end; the button is disabled and that index is
    // not read.
    auto step = [&](const char *caption, const char *name, bool can, size_t to) {
        const std::string id = can ? json::text(rows[to].get_object(), "id") : std::string();
        auto b = widgets::small_button(
            host.kit(), caption,
            [h, id] {
                h->set_meta(SELECTED_META, Value(id));
                _detail(*h);
            },
            false, 64, 64);
        b->set_name(name);
        b->set_disabled(!can);
        b->set_v_size_flags(SizeFlags{Place::Center, false});
        line->add_child(std::move(b));
    };
    // The index is unsigned, so on the first row at - 1 would wrap to a huge value; 0 is passed in
    // its place.
    step("‹", "MantlePrevious", at > 0, at > 0 ? at - 1 : 0);
    const Color rim = json::flag(row, "equipped") ? sp::WORN_RIM : sp::SELECTED_RIM;
    line->add_child(sp::copies_column(host, game, row, PORTRAIT, rim));
    step("›", "MantleNext", at + 1 < rows.size(), at + 1);
}

void effect_panels(ScreenHost &host, VBoxContainer &box, const Dict &row) {
    auto *line = box.make_child<HBoxContainer>("MantleEffects");
    line->set_alignment(BoxAlign::Center);
    line->set_mouse_filter(MouseFilter::Ignore);
    line->add_theme_constant_override("separation", 24);
    sp::effect_line(host, *line, "Equip Effect", json::num(row, "equipped_attack_percent"),
                    json::num(row, "equipped_health_percent"), "DetailEquip");
    sp::effect_line(host, *line, "Owned Effects", json::num(row, "owned_attack_percent"),
                    json::num(row, "owned_health_percent"), "DetailOwned");
}

// The choice lives in the host's meta, and a tap stores it and redraws the whole window, because
// the quote, the preview and the price all depend on it.
void amount_row(ScreenHost &host, VBoxContainer &box) {
    const int64_t chosen = remembered_amount(host);
    std::vector<wk::ButtonSpec> specs;
    ScreenHost *h = &host;
    for (int64_t a : AMOUNTS) {
        wk::ButtonSpec spec;
        spec.text = a == AMOUNT_MAX ? std::string("MAX") : fill("×%d", {a});
        spec.name = a == AMOUNT_MAX ? std::string("MantleAmountMax") : fill("MantleAmount%d", {a});
        spec.primary = a == chosen;
        spec.call = [h, a] {
            h->set_meta(AMOUNT_META, Value(a));
            _detail(*h);
        };
        specs.push_back(std::move(spec));
    }
    wk::action_row(host, box, specs, 56);
}

void preview_cell(ScreenHost &host, GridContainer &grid, const char *effect, const char *stat,
                  const char *icon, double now, double next, const std::string &name) {
    auto *cell = grid.make_child<HBoxContainer>(name);
    cell->set_mouse_filter(MouseFilter::Ignore);
    cell->add_theme_constant_override("separation", 6);
    auto art = wk::_art(wk::Icon(icon), STAT_ICON);
    art->set_mouse_filter(MouseFilter::Stop);
    wk::tip(*art, wk::Icon(icon), stat);
    cell->add_child(std::move(art));
    auto *column = cell->make_child<VBoxContainer>("PreviewText");
    column->set_mouse_filter(MouseFilter::Ignore);
    auto caption = ui_kit::filled_label(host, "%s · %s", {std::string(effect), std::string(stat)},
                                        ui_kit::FONT_SMALL, ui_kit::MUTED);
    caption->set_name("PreviewCaption");
    column->add_child(std::move(caption));
    auto *values = column->make_child<HBoxContainer>("PreviewValues");
    values->set_mouse_filter(MouseFilter::Ignore);
    // The printed texts are compared, not the numbers: a rise too small to change the text passes
    // an empty second value, so the player is not shown two equal figures as if they were a gain.
    wk::value_cells(*values, pct2(now), pct2(next) == pct2(now) ? std::string() : pct2(next));
}

// The button has three states. A block text from the quote's reason replaces the price and
// disables it. A good quote shows the cost and buys. A refusal with no block text shows next_cost
// and stays tappable, so that the tap can explain what is missing.
void level_up(ScreenHost &host, VBoxContainer &box, const Dict &quote) {
    const std::string block = enhance_block(json::text(quote, "reason"));
    const bool ok = json::flag(quote, "ok");
    const int64_t price = ok ? json::whole(quote, "cost") : json::whole(quote, "next_cost");
    ScreenHost *h = &host;
    auto button = wk::price_button(
        host, "LEVEL UP", wk::Icon(SPLINTER_ICON), block.empty() ? wk::fmt_num(double(price)) : block,
        [h, quote, ok] {
            GameState *g = h->session().game();
            if (!g)
                return;
            if (!ok) {
                h->feedback().play_ui_cue("error");
                h->feedback()._toast_message(fill("Requires %s Soul Splinters.",
                                                  {wk::fmt_num(double(json::whole(quote, "next_cost")))}));
                return;
            }
            _result(*h, g->part<SealMantles>().enhance(*g, quote), true);
        },
        ok, "MantleLevelUp", !block.empty());
    const std::string reason = json::text(quote, "reason");
    if (reason == "unowned")
        button->tooltip = "Choose an owned mantle.";
    else if (reason == "disabled")
        button->tooltip = "This mantle cannot be enhanced now.";
    // Holding to repeat needs a clock from the session; without one the button still works tap by
    // tap.
    if (const Clock *clock = host.session().services().clock)
        hold_repeat::attach(*button, HOLD_KEY, *clock);
    button->set_h_size_flags(SizeFlags{Place::Center, false});
    box.add_child(std::move(button));
}

// Removing is the same equip call with an empty id, so one handler serves both captions.
void equip_button(ScreenHost &host, VBoxContainer &box, const Dict &view, const Dict &row) {
    const bool worn = json::flag(row, "equipped");
    // When the view is not enabled, putting a mantle on is blocked but taking the worn one off is
    // still allowed. A mantle that was not found is disabled in either case.
    const bool disabled = !sp::found(row) || (!json::flag(view, "enabled") && !worn);
    const std::string id = worn ? std::string() : json::text(row, "id");
    const int64_t revision = json::whole(view, "revision");
    ScreenHost *h = &host;
    wk::footer_button(
        host, &box, worn ? "REMOVE" : "EQUIP",
        [h, id, revision] {
            if (GameState *g = h->session().game())
                _result(*h, g->part<SealMantles>().equip(*g, id, revision), true, "equip");
        },
        !worn, "MantleEquip", disabled);
}

void splinter_line(ScreenHost &host, VBoxContainer &box, const GameState &game) {
    auto *line = box.make_child<HBoxContainer>("MantleSplinters");
    line->set_alignment(BoxAlign::Center);
    line->set_mouse_filter(MouseFilter::Ignore);
    line->add_theme_constant_override("separation", 6);
    auto art = wk::_art(wk::Icon(SPLINTER_ICON), wk::WALLET_ICON);
    art->set_mouse_filter(MouseFilter::Stop);
    wk::tip(*art, wk::Icon(SPLINTER_ICON), "Soul Splinters");
    line->add_child(std::move(art));
    auto amount =
        ui_kit::plain_label(host, wk::fmt_num(double(splinters(game))), ui_kit::FONT_BODY, ui_kit::BONE);
    amount->set_name("MantleSplinterAmount");
    line->add_child(std::move(amount));
}

// Works out a before and after preview for the chosen amount, then passes the same quote to the
// button, so a tap asks for the levels that were previewed.
void enhance_tab(ScreenHost &host, VBoxContainer &box, GameState &game, const Dict &view, const Dict &row) {
    const SealMantles &mantles = game.part<SealMantles>();
    const std::string id = json::text(row, "id");
    amount_row(host, box);
    const Dict quote = mantles.enhance_quote(game, id, remembered_amount(host));
    const int64_t level = json::whole(row, "enhancement_level");
    // A negative count is treated as 0, so the preview cannot go below the current level. Level 12
    // with a count of 10 gives +12 → +22; a count of 0 gives +12 → +12.
    const int64_t next = level + std::max<int64_t>(0, json::whole(quote, "count"));
    // This has to stay a copy: the next level is written into it below to ask _grade_bonus what
    // would change, and writing to the live record would hand the player those levels unpaid.
    Dict sub = json::rec(game.state(), seal_mantles::KEY);
    // Must be computed before the level in sub is overwritten, or both sides of the preview would
    // be equal.
    const SealMantles::GradeBonus now = mantles._grade_bonus(sub, id);
    json::rec_mut(sub, "enhancements")[id] = next;
    const SealMantles::GradeBonus after = mantles._grade_bonus(sub, id);
    auto levels =
        ui_kit::plain_label(host, fill("+%d → +%d / %d", {level, next, json::whole(row, "enhancement_cap")}),
                            ui_kit::FONT_HEADER, ui_kit::BONE);
    levels->set_name("MantleLevels");
    levels->set_horizontal_alignment(TextAlign::Center);
    box.add_child(std::move(levels));
    auto *grid = box.make_child<GridContainer>("MantlePreview");
    grid->set_columns(2);
    grid->set_mouse_filter(MouseFilter::Ignore);
    grid->add_theme_constant_override("h_separation", 16);
    // One bonus serves both attack and health, so the two cells of a pair differ only in icon and
    // name.
    preview_cell(host, *grid, "Equip Effect", "Attack", ATTACK_ICON, now.equipped, after.equipped,
                 "PreviewEquipAttack");
    preview_cell(host, *grid, "Equip Effect", "Health", HEALTH_ICON, now.equipped, after.equipped,
                 "PreviewEquipHealth");
    preview_cell(host, *grid, "Owned Effects", "Attack", ATTACK_ICON, now.owned, after.owned,
                 "PreviewOwnedAttack");
    preview_cell(host, *grid, "Owned Effects", "Health", HEALTH_ICON, now.owned, after.owned,
                 "PreviewOwnedHealth");
    level_up(host, box, quote);
    equip_button(host, box, view, row);
    splinter_line(host, box, game);
    (void)view;
}

} // namespace

// Builds the whole window from the current state and the choices in the host's meta, such as tab
// and amount. The arrows, tabs and amount buttons change one of these and call it again; they
// patch nothing in place.
void _detail(ScreenHost &host) {
    GameState *game = sp::playing(host);
    if (!game)
        return;
    const SealMantles &mantles = game->part<SealMantles>();
    const Dict view = mantles.snapshot(game->state(), sp::published(*game));
    const std::string id = _selected(host);
    const List &rows = json::list(view, "rows");
    size_t at = rows.size();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].is_object() && json::text(rows[i].get_object(), "id") == id)
            at = i;
    // Both failures lead to the main mantle window before a detail window is opened. Past this
    // point the index is valid and points at an object row, which grade_line relies on.
    if (!json::flag(view, "ok") || at == rows.size()) {
        show(host);
        return;
    }
    // The row refers into view, which ends with this call. Tap handlers must copy what they need,
    // such as the id and the revision, and not hold on to the row.
    const Dict &row = rows[at].get_object();
    VBoxContainer *box = sp::open_window(host, ascii_case::upper(json::text(row, "name")), DETAIL_NAME);
    if (!box)
        return;
    wk::lock_size(host, DETAIL_HEIGHT);
    ScreenHost *h = &host;
    host.modals().set_modal_back([h] { show(*h); });
    sp::help_button(host);
    // combine_tab makes the same test for grade 20 to draw the awakening block; the two must
    // change together or the tab's name will not match its content.
    const bool top = json::whole(row, "grade") == 20;
    // A stored tab outside the two that exist is pulled into range: 7 becomes 1, -2 becomes 0.
    const int tab = int(std::clamp<int64_t>(json::whole(host.meta(), TAB_META), 0, 1));
    wk::tab_bar(host, *box, {"Enhance", top ? "Awaken" : "Combine"}, tab,
                [h](int i) {
                    h->set_meta(TAB_META, Value(int64_t(i)));
                    _detail(*h);
                },
                {"MantleTabEnhance", "MantleTabCombine"});
    grade_line(host, *box, *game, rows, at);
    effect_panels(host, *box, row);
    if (tab == 0)
        enhance_tab(host, *box, *game, view, row);
    else
        sp::combine_tab(host, *box, view, row);
    _watch(host, *box, [h] { _detail(*h); });
}

} // namespace seal_mantles_ui
