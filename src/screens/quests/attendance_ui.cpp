/*
 * Builds the daily check-in window and runs its claims. `show` is both the way in and the redraw:
 * it reads the day, the claimed count and the reset time, tries to reuse a parked window with the
 * same values, and otherwise builds the grid, countdown, key rows and buttons anew. Both buttons
 * lead to `checkin_claim`, the advert one by way of the ad service; it claims, calls `show` again
 * and then opens the reveal. Nothing is remembered here between calls, and the callbacks hold the
 * host by reference, so it must outlive the window.
 */
#include "screens/quests/attendance_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/style_box.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "quests/attendance.h"
#include "shop/ad_service.h"
#include "shop/dungeon_keys.h"
#include "shop/offers.h"
#include "ui/calendar_day.h"
#include "ui/claim_reveal.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <cmath>
#include <memory>

namespace attendance_ui {

namespace {

namespace wk = window_kit;

// For text that is already translated or is only a number: without this the label could take the
// finished string for a translation key.
void checkin_as_shown(Label &label) {
    label.set_auto_translate(AutoTranslate::Off);
}

// The order matters: claim, cue, rebuild, then reveal, so the reveal opens after the window has
// been brought up to date. A refusal still calls `show`, then stops before the reveal.
void checkin_claim(ScreenHost &host, bool doubled) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // The reveal shows the day's rewards: only a refusal is toasted.
    const Dict result = host.feedback()._run_shown(
        [game, doubled] { return attendance::claim(*game, doubled); }, ResultShown::OnWindow);
    const bool ok = host.feedback()._answer_cue(result);
    show(host);
    if (!ok)
        return;
    claim_reveal::show(host, "attendance", reveal_rows(result));
}

void checkin_day(ScreenHost &host, GridContainer &grid, const attendance::Document &d, int64_t index,
                 bool done) {
    // `index` counts from 0 and the shown day from 1, so indexes 4, 9 and 14 are days 5, 10 and
    // 15. Those are the large cells, and with five columns they fall at the end of their rows.
    const int64_t day = index + 1;
    const bool large = day % 5 == 0;
    auto *cell = grid.make_child<PanelContainer>(fill("AttendanceDay%d", {day}));
    cell->set_custom_minimum_size({CELL_W, large ? LARGE_H : CELL_H});
    cell->set_h_size_flags(EXPAND_FILL);
    // The row is as tall as its large cell; the others keep their own height.
    if (!large)
        cell->set_v_size_flags(SizeFlags{Place::Center, false});
    auto style = wk::_cell_style(wk::CELL_BG, large ? wk::GLOW_GOLD : wk::CELL_EDGE, large ? 3.0f : 2.0f);
    style->set_corner_radius_all(8);
    if (large) {
        style->shadow_color = Color(wk::GLOW_GOLD.r, wk::GLOW_GOLD.g, wk::GLOW_GOLD.b, 0.45f);
        style->shadow_size = 8;
    }
    cell->add_theme_stylebox_override("panel", style);

    VBoxContainer *column = calendar_day::column(*cell, grid, day, large, "Attendance", MouseFilter::Ignore);
    // The 36 px art grows to 45 px in a large cell.
    auto art = wk::_art(wk::Icon(offers::DIAMOND_ICON), large ? CELL_ART * 1.25f : CELL_ART);
    art->set_name("AttendanceDayArt");
    art->set_h_size_flags(SizeFlags{Place::Center, false});
    column->add(std::move(art));
    // This is the amount of the plain claim; the advert's doubling is left to the chip and the
    // button below the grid.
    const int64_t amount = attendance::base_reward(d, index);
    auto value = ui_kit::label(grid, BigNumber::grouped(double(amount)), ui_kit::FONT_SMALL, ui_kit::BONE);
    value->set_name("AttendanceDayAmount");
    checkin_as_shown(*value);
    value->set_horizontal_alignment(TextAlign::Center);
    column->add(std::move(value));

    if (done)
        calendar_day::mark_taken(*cell, *column, "AttendanceChecked", CHECK_SIDE);
    // The amount goes in as a number, not as the grouped text on the label. The callback calls
    // `show`, which leads back to this window.
    wk::inspectable(*cell, Dict{{"type", "diamond"}, {"amount", amount}}, [&host] { show(host); });
}

// One candle row: for the advert row the "×2" diamond chip first, then a chip per colour.
HBoxContainer *checkin_keys(Control &parent, const attendance::Document &d, bool doubled) {
    auto *row = parent.make_child<HBoxContainer>(doubled ? "AttendanceKeysAd" : "AttendanceKeysFree");
    row->set_alignment(BoxAlign::Center);
    row->set_h_size_flags(EXPAND_FILL);
    row->set_mouse_filter(MouseFilter::Pass);
    if (doubled) {
        auto chip = wk::reward_chip(parent, wk::Icon(offers::DIAMOND_ICON), "\u00d72", false, 0, CHIP_SIDE);
        chip->set_name("Key_diamond");
        chip->tooltip = ui_kit::tr_text(parent, "Diamonds");
        row->add(std::move(chip));
    }
    // The rules are asked for the amounts of this kind of claim, so nothing is multiplied here and
    // the chips cannot drift from a factor kept in the UI.
    const attendance::Keys keys = attendance::key_amounts(d, doubled);
    const std::pair<std::string_view, int64_t> amounts[] = {
        {"glow", keys.glow}, {"violet", keys.violet}, {"verdigris", keys.verdigris}};
    for (const auto &[colour, amount] : amounts) {
        auto chip = wk::reward_chip(parent, wk::Icon(dungeon_keys::icon(colour)), fill("+%d", {amount}),
                                    false, 0, CHIP_SIDE);
        chip->set_name("Key_" + std::string(colour));
        // The tooltip is found by colour; a colour that has no entry in the table leaves the chip
        // without this one.
        for (const auto &[c, name] : dungeon_keys::NAMES)
            if (c == colour)
                chip->tooltip = ui_kit::tr_text(parent, std::string(name));
        row->add(std::move(chip));
    }
    return row;
}

} // namespace

// In each pair the first name is the row's type and the second the key in the claim's result. A
// missing key reads as 0 and gives no row: diamond 50, quill 0 and violet 2 become a diamond row
// of 50 and a violet_quill row of 2, in table order.
List reveal_rows(const Dict &result) {
    List rows;
    const std::pair<const char *, const char *> kinds[] = {{"diamond", "diamond"},
                                                           {"morvane_quill", "quill"},
                                                           {"violet_quill", "violet"},
                                                           {"grove_ticket", "verdigris"}};
    for (const auto &[type, key] : kinds)
        if (const int64_t amount = json::whole(result, key, 0); amount > 0)
            rows.emplace_back(Dict{{"type", type}, {"amount", double(amount)}});
    return rows;
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    const attendance::Document &d = attendance::doc(*game);
    // Without the loaded document there are no days or amounts to draw, so the player gets a
    // message in place of a window.
    if (!d.loaded) {
        host.feedback()._toast_message(ui_kit::tr_text(host, GameState::NOT_AVAILABLE));
        return;
    }
    const int64_t today = attendance::today(*game);
    const bool open = attendance::can_claim(game->state(), today);
    const int64_t checked = attendance::checked(d, game->state(), today);
    const bool ad_free = offers::ad_free(*game);
    // Rounded up to whole hours: 1 s and 3600 s left both give 1, and 3601 s gives 2, so 0 shows
    // only when no time is left.
    const int64_t hours = (attendance::seconds_to_reset(*game) + 3599) / 3600;
    // These values decide whether the parked window still fits, so anything new that changes the
    // picture belongs in this list. The hour is in it: a window built at 5h left does not match at
    // 4h.
    const List extra{today, checked, open, ad_free, hours};
    if (host.routes().window_reuse(PARK_ID, extra))
        return;
    VBoxContainer *box = wk::window(host, TITLE, "Attendance");
    if (!box)
        return;
    flow_chrome_kit::dress_window(host);
    if (Label *title = host.modals().modal_title_text())
        title->set_horizontal_alignment(TextAlign::Center);
    box->add_theme_constant_override("separation", wk::LIST_GAP);

    auto *grid = box->make_child<GridContainer>("AttendanceGrid");
    grid->set_columns(5);
    grid->set_h_size_flags(EXPAND_FILL);
    grid->set_mouse_filter(MouseFilter::Pass);
    grid->add_theme_constant_override("h_separation", 6);
    grid->add_theme_constant_override("v_separation", 6);
    // `checked` counts claimed days from the start of the cycle, so with 3 checked, indexes 0 to 2
    // are drawn as taken.
    for (int64_t i = 0; i < d.days(); ++i)
        checkin_day(host, *grid, d, i, i < checked);

    auto *reset = box->make_child<HBoxContainer>("AttendanceReset");
    reset->set_alignment(BoxAlign::Center);
    reset->set_mouse_filter(MouseFilter::Ignore);
    auto clock = wk::_art(wk::Icon(CLOCK_ICON), 32);
    clock->set_name("AttendanceResetIcon");
    reset->add(std::move(clock));
    auto left = ui_kit::label(*box, fill(ui_kit::tr_text(*box, "Reset: %dh left"), {hours}),
                              ui_kit::FONT_SMALL, ui_kit::MUTED);
    left->set_name("AttendanceResetText");
    checkin_as_shown(*left);
    reset->add(std::move(left));

    auto *keys = box->make_child<HBoxContainer>("AttendanceKeys");
    keys->set_h_size_flags(EXPAND_FILL);
    keys->set_mouse_filter(MouseFilter::Pass);
    keys->add_theme_constant_override("separation", 12);
    // Index 0 is the plain claim and 1 the advert claim. The buttons are added to the same columns
    // further down, which puts each one under its own key row.
    VBoxContainer *columns[2] = {keys->make_child<VBoxContainer>("AttendanceKeysFreeColumn"),
                                 keys->make_child<VBoxContainer>("AttendanceKeysAdColumn")};
    for (int i = 0; i < 2; ++i) {
        columns[i]->set_h_size_flags(EXPAND_FILL);
        columns[i]->set_mouse_filter(MouseFilter::Pass);
        checkin_keys(*columns[i], d, i == 1);
    }

    // With today claimed the footer button gets no action. The window has to be parked on this
    // path too, as the return skips the mark at the end.
    if (!open) {
        wk::footer_button(host, nullptr, "Checked in today", nullptr, false, "AttendanceClaim", true);
        host.routes().window_park_mark(PARK_ID, box, extra);
        return;
    }
    // Reached only when an open window is really built; a reused one has returned above, so
    // showing it again does not count a second offer.
    game->analytics().ad_offer(PLACEMENT, ad_free, double(attendance::now(*game)));
    auto plain = widgets::small_button(
        host.kit(), "Claim", [&host] { checkin_claim(host, false); }, false, 0, BUTTON_H);
    plain->set_name("AttendanceClaim");
    plain->set_h_size_flags(EXPAND_FILL);
    columns[0]->add(std::move(plain));
    // The doubled claim is made from the ad service's callback and not from the press itself.
    // `ad_free` changes only the caption and the badge here; the press takes the same path for
    // both.
    auto advert = widgets::small_button(
        host.kit(), ad_free ? "Claim x2" : "Watch x2",
        [&host] { ad_service::show_at(host.adverts(), PLACEMENT, [&host] { checkin_claim(host, true); }); },
        true, 0, BUTTON_H);
    advert->set_name("AttendanceClaimAd");
    advert->set_h_size_flags(EXPAND_FILL);
    if (!ad_free) {
        auto badge = wk::_art(wk::Icon(AD_BADGE), AD_BADGE_SIDE);
        badge->set_name("AttendanceAdBadge");
        // Centres the badge in the button's height: (64 - 26) / 2 = 19 px from the top.
        badge->set_position({8, (BUTTON_H - AD_BADGE_SIDE) / 2});
        advert->add(std::move(badge));
        ui_kit::red_dot(*advert);
    }
    columns[1]->add(std::move(advert));
    host.routes().window_park_mark(PARK_ID, box, extra);
}

} // namespace attendance_ui
