/*
 * Draws the path's day cells from the saved state and runs the claim made from its footer. The
 * show function reads how many days are claimed, fills a grid with the days before the last and a
 * glowing plate with the last one, then chooses the footer. A press goes through path_claim, which
 * changes the game first and calls show again, so the cells are drawn from the new state before
 * the reveal opens. Nothing is kept here between calls.
 */
#include "screens/rewards/new_path_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/style_box.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "rewards/new_path.h"
#include "shop/offers.h"
#include "ui/calendar_day.h"
#include "ui/claim_reveal.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <memory>

namespace new_path_ui {

namespace {

namespace wk = window_kit;

// The order matters: the claim changes the state, the HUD and the window are then redrawn from it,
// and the reveal comes last. A refused claim also rebuilds the window but stops before the reveal.
void path_claim(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // The reveal shows the day's rewards: only a refusal is toasted.
    const Dict result =
        host.feedback()._run_shown([game] { return new_path::claim(*game); }, ResultShown::OnWindow);
    const bool ok = host.feedback()._answer_cue(result);
    host.session()._update_hud();
    show(host);
    if (!ok)
        return;
    // A day whose only reward is a weapon leaves this list empty, and then no reveal opens.
    List rows = reveal_rows(json::list(result, "rewards"));
    if (rows.empty())
        return;
    claim_reveal::show(host, "new_path", std::move(rows));
}

// Builds one cell under the given parent, which is the grid for the early days and the plate for
// the last. The caller decides whether the day is done.
void path_day(ScreenHost &host, Control &parent, int64_t day, bool done) {
    const bool last = day == new_path::LAST_DAY;
    auto *cell = parent.make_child<PanelContainer>(fill("NewPathDay_%d", {day}));
    cell->set_custom_minimum_size({last ? DAY7_W : CELL_W, CELL_H});
    cell->set_h_size_flags(EXPAND_FILL);
    cell->set_v_size_flags(EXPAND_FILL);
    auto style = wk::_cell_style(last ? wk::ROW_READY_BG : wk::CELL_BG, wk::CELL_EDGE, 2);
    style->set_corner_radius_all(8);
    cell->add_theme_stylebox_override("panel", style);
    VBoxContainer *column = calendar_day::column(*cell, parent, day, last, "NewPath", MouseFilter::Pass);
    for (const Value &v : new_path::rows(day)) {
        // Each row must be an object here, whereas reveal_rows passes over values that are not.
        const Dict &row = v.as_object();
        const bool weapon = json::text(row, "type") == "weapon";
        auto art =
            wk::_art(wk::Icon(offers::reward_icon(host.session().game(), row)), weapon ? DAY7_ART : ART);
        art->set_name(weapon ? "NewPathWeapon" : "NewPathRewardArt");
        art->set_h_size_flags(SizeFlags{Place::Center, false});
        // The art takes the pointer itself so that it can be inspected, while the containers
        // around it let the pointer pass.
        art->set_mouse_filter(MouseFilter::Stop);
        wk::inspectable(*art, row, [&host] { show(host); });
        column->add(std::move(art));
        // A weapon is shown by its larger art alone, so it gets no amount label.
        if (weapon)
            continue;
        auto amount = ui_kit::label(parent, BigNumber::short_text(json::num(row, "amount", 0.0)),
                                    ui_kit::FONT_SMALL, ui_kit::BONE);
        amount->set_name("NewPathRewardAmount");
        amount->set_auto_translate(AutoTranslate::Off);
        amount->set_horizontal_alignment(TextAlign::Center);
        column->add(std::move(amount));
    }
    if (done)
        calendar_day::mark_taken(*cell, *column, "NewPathChecked", CHECK_SIDE);
}

} // namespace

List reveal_rows(const List &rows) {
    List out;
    for (const Value &v : rows) {
        const Dict *row = v.if_object();
        // The weapon is dropped before its amount is read, and so is a value that is not an
        // object.
        if (!row || json::text(*row, "type") == "weapon")
            continue;
        // Only these two fields go on to the reveal, and a row without an amount counts as 0.
        out.emplace_back(
            Dict{{"type", json::text(*row, "type")}, {"amount", json::num(*row, "amount", 0.0)}});
    }
    return out;
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    VBoxContainer *box = wk::window(host, TITLE, "NewPath");
    if (!box)
        return;
    const int64_t claimed = new_path::claimed(game->state());
    auto *well = box->make_child<HBoxContainer>("NewPathWell");
    well->set_h_size_flags(EXPAND_FILL);
    well->set_mouse_filter(MouseFilter::Pass);
    well->add_theme_constant_override("separation", 10);
    auto *grid = well->make_child<GridContainer>("NewPathGrid");
    grid->set_columns(3);
    grid->set_h_size_flags(EXPAND_FILL);
    grid->set_mouse_filter(MouseFilter::Pass);
    grid->add_theme_constant_override("h_separation", 6);
    grid->add_theme_constant_override("v_separation", 6);
    // Days up to the claimed count are marked as taken: with 3 claimed, days 1 to 3 get the check
    // and 4 to 6 do not.
    for (int64_t day = 1; day < new_path::LAST_DAY; ++day)
        path_day(host, *grid, day, day <= claimed);
    auto *plate = well->make_child<PanelContainer>("NewPathDay7Plate");
    auto glow = wk::_cell_style(wk::TILE_FILL, wk::GLOW_GOLD, 3);
    glow->set_corner_radius_all(10);
    glow->shadow_color = Color(wk::GLOW_GOLD.r, wk::GLOW_GOLD.g, wk::GLOW_GOLD.b, 0.5f);
    glow->shadow_size = 10;
    plate->add_theme_stylebox_override("panel", glow);
    plate->set_mouse_filter(MouseFilter::Pass);
    path_day(host, *plate, new_path::LAST_DAY, new_path::LAST_DAY <= claimed);

    // There are three outcomes: a claim open today gives the live button, a path still active but
    // not claimable today gives the wait text, and a path no longer active gives the completion
    // text. The last two pass no callback.
    if (new_path::can_claim(game->state(), new_path::today(*game)))
        wk::footer_button(
            host, nullptr, "Claim", [&host] { path_claim(host); }, true, "NewPathClaim");
    else
        wk::footer_button(host, nullptr,
                          new_path::active(game->state()) ? new_path::TOMORROW : new_path::COMPLETE, nullptr,
                          false, "NewPathClaim", true);
    // After building, as the flow screens look. Their frame art is not packaged, so the panel keeps
    // the kit's frame.
    flow_chrome_kit::dress_window(host);
    if (Label *title = host.modals().modal_title_text())
        title->set_horizontal_alignment(TextAlign::Center);
}

} // namespace new_path_ui
