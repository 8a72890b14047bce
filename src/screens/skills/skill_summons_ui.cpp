/*
 * Runs the drawing of skill cards: a page with priced draw buttons, a reveal of the cards drawn
 * with buttons to draw again, and a window of odds per rarity. Prices come from the game's summon
 * quotes, and a draw hands the quote's revision back to `summon_skill_cards`; success updates the
 * HUD and leads to the reveal, a refusal shows the game's message. The page and the odds window
 * each close the current modal before opening, and their way back, like the reveal's confirm, is
 * `done`, which refreshes the page underneath.
 */
#include "screens/skills/skill_summons_ui.h"

#include "base/format.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "skills/skill_progression.h"
#include "skills/skill_rarity.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/reward_readability.h"
#include "ui/screen_host.h"
#include "ui/skill_icon.h"
#include "ui/summon_reveal.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace skill_summons_ui {

namespace {

namespace wk = window_kit;

constexpr float DRAW_W = 230, DRAW_H = 72, ODDS_CELL = 80;
constexpr int ODDS_COLUMNS = 6;
// Key of the window's meta value that names the rarity whose grid is open; empty or absent while
// none is.
constexpr const char *ODDS_OPEN = "skill_odds_open";

// A tier past the end of the table takes the last colour. The packed value is split by shifts:
// 0x6e5235 gives 0x6e, 0x52 and 0x35, that is 110, 82 and 53.
Color rarity_color(size_t tier) {
    const uint32_t rgb = skill_rarity::COLORS[std::min<size_t>(tier, skill_rarity::COLORS.size() - 1)];
    return Color::bytes(int(rgb >> 16) & 0xff, int(rgb >> 8) & 0xff, int(rgb) & 0xff);
}

// Any currency other than "skill_ticket" shows the diamond.
std::string currency_icon(const Dict &quote) {
    return json::text(quote, "currency") == "skill_ticket" ? TICKET_ICON : DIAMOND_ICON;
}

// Falls back to "Common" both without content data and for a skill that names no rarity.
std::string skill_rarity_of(const GameState &game, const std::string &id) {
    return game.data() ? json::text(json::rec(game.data()->skills, id), "rarity", "Common") : "Common";
}

// Entries that are not strings are skipped; the rest keep their order, which is the order of the
// reveal.
std::vector<std::string> ids_of(const Dict &result) {
    std::vector<std::string> ids;
    for (const Value &v : json::list(result, "ids"))
        if (v.is_string())
            ids.emplace_back(v.get_string());
    return ids;
}

// `revision` belongs to the quote the button was built from, not to a fresh one. A refusal builds
// the page again, so its buttons then carry new quotes along with the message.
void draw(ScreenHost &host, int64_t count, int64_t revision) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict result = game->summon_skill_cards(count, revision);
    if (!json::flag(result, "ok")) {
        show_page(host, json::text(result, "message"));
        return;
    }
    host.session()._update_hud();
    show_results(host, ids_of(result));
}

// Takes its quote at the moment of the tap, because the buttons in the reveal carry only a count
// and no revision. A refusal is reported through the reveal instead of by opening the page.
void repeat(ScreenHost &host, int64_t count) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict quote = game->skill_summon_quote(count);
    // A quote that is not ok stands in for the result, so its message reaches the refusal below
    // and no draw is attempted.
    const Dict result =
        json::flag(quote, "ok") ? game->summon_skill_cards(count, json::whole(quote, "revision")) : quote;
    if (!json::flag(result, "ok")) {
        summon_reveal::refused(host, json::text(result, "message"));
        return;
    }
    host.session()._update_hud();
    show_results(host, ids_of(result));
}

// The index ties three tables together: entry i of RATES gets the colour and the tooltip name of
// tier i. These are fixed texts, whereas `details` works out its percentages from the quote's
// weights, so a change of odds has to reach both.
void rates_row(ScreenHost &host, VBoxContainer &box) {
    auto *rates = box.make_child<HBoxContainer>("SkillCardRates");
    rates->set_alignment(BoxAlign::Center);
    rates->set_mouse_filter(MouseFilter::Ignore);
    rates->add_theme_constant_override("separation", 6);
    for (size_t i = 0; i < RATES.size(); ++i) {
        auto chip = wk::chip(host, std::string(RATES[i]), rarity_color(i));
        chip->set_name("SkillCardRate" + std::to_string(i));
        // Clears the chip's minimum size, so its content decides the width.
        chip->set_custom_minimum_size({0, 0});
        chip->tooltip = std::string(skill_rarity::display(skill_rarity::ORDER[i]));
        rates->add_child(std::move(chip));
    }
}

// Shows the grid of the tapped rarity, or none when it was the open one.
void toggle_grid(Control &window, const std::string &rarity) {
    // Read before the loop and before the meta value changes, since both depend on which grid was
    // open at the tap.
    const bool was_open = window.has_meta(ODDS_OPEN) && window.get_meta(ODDS_OPEN).as_string() == rarity;
    // Goes through all rarities, so opening one grid hides the others. A rarity for which the
    // window has no grid is passed over.
    for (std::string_view name : skill_rarity::ORDER)
        if (auto *grid = dynamic_cast<Control *>(window.find("SkillOddsGrid_" + std::string(name))))
            grid->set_visible(!was_open && name == rarity);
    window.set_meta(ODDS_OPEN, was_open ? "" : rarity.c_str());
}

} // namespace

// Splits a tier's percentage evenly over its skills: 6 percent over a pool of 12 is 0.5 each. An
// empty pool counts as one, which avoids a division by zero.
double cell_chance(double percent, int64_t pool) {
    return percent / double(std::max<int64_t>(1, pool));
}

void show_page(ScreenHost &host, const std::string &message) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    // Done before the new window is made, because this page also opens over an earlier copy of
    // itself after a refused draw.
    host.modals()._close_modal();
    VBoxContainer *box = wk::window(host, TITLE, NAME);
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    auto *tickets = box->make_child<HBoxContainer>("SkillCardTickets");
    tickets->set_alignment(BoxAlign::Center);
    tickets->set_mouse_filter(MouseFilter::Ignore);
    tickets->add_child(wk::_art(wk::Icon(TICKET_ICON), 40));
    auto held = ui_kit::plain_label(
        host, wk::fmt_num(double(json::whole(json::rec(game->state(), "wallets"), "skill_ticket"))),
        ui_kit::FONT_BODY, ui_kit::BONE);
    held->set_name("SkillCardTicketCount");
    tickets->add_child(std::move(held));
    rates_row(host, *box);
    // The line exists only when there is something to say, such as the reason a draw was refused.
    if (!message.empty()) {
        auto line = wk::_row_label(host, message, ui_kit::FONT_BODY, ui_kit::MUTED);
        line->set_name("SkillCardMessage");
        line->set_horizontal_alignment(TextAlign::Center);
        box->add_child(std::move(line));
    }
    auto *draws = box->make_child<HBoxContainer>("SkillCardDraws");
    draws->set_alignment(BoxAlign::Center);
    draws->set_mouse_filter(MouseFilter::Ignore);
    draws->add_theme_constant_override("separation", 12);
    ScreenHost *h = &host;
    for (int64_t count : {int64_t(1), int64_t(11)}) {
        const Dict quote = game->skill_summon_quote(count);
        // Copied into the button's callback, so the draw is made against the very quote whose
        // price the button shows.
        const int64_t revision = json::whole(quote, "revision");
        wk::ActionSpec spec;
        // A quote that is not ok changes the look and puts its message in the tooltip, but the
        // button is still built and keeps its price.
        spec.state.assign(json::flag(quote, "ok") ? "claim" : "pending");
        spec.name = "SkillCardDraw" + std::to_string(count);
        spec.reward = wk::Reward{wk::Icon(currency_icon(quote)),
                                 fill("×%d · %s", {count, wk::fmt_num(double(json::whole(quote, "cost")))})};
        spec.width = DRAW_W;
        spec.height = DRAW_H;
        spec.call = [h, count, revision] { draw(*h, count, revision); };
        auto button = wk::action_button(host, spec);
        button->tooltip = json::text(quote, "message");
        button->accessible_name = fill("SUMMON ×%d", {count});
        draws->add_child(std::move(button));
    }
    // The odds button sits in the same row as the draws; `details` replaces this page instead of
    // opening on top of it.
    auto odds_button = widgets::small_button(
        host.kit(), "?", [h] { details(*h); }, false, wk::HELP_SIDE, wk::HELP_SIDE);
    odds_button->set_name("SkillCardOdds");
    draws->add_child(std::move(odds_button));
    reward_readability::apply(*box);
    host.modals().set_modal_back([h] { done(*h); });
}

void show_results(ScreenHost &host, const std::vector<std::string> &ids) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // Null when the host is not in a tree; the icon lookup is then made without the cache.
    ResourceCache *files = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    std::vector<summon_reveal::Row> rows;
    for (const std::string &id : ids) {
        summon_reveal::Row row;
        row.texture = summon_reveal::skill_icon_path(game->data().get(), files, id);
        row.name = game->skill_name(id);
        row.rarity = skill_rarity_of(*game, id);
        rows.push_back(std::move(row));
    }
    summon_reveal::Options options;
    options.named = true;
    options.skip = true;
    ScreenHost *h = &host;
    for (int64_t n : {int64_t(1), int64_t(11), int64_t(33)}) {
        const Dict quote = game->skill_summon_quote(n);
        // The draw of 33 is offered only while its quote is ok. The buttons for 1 and 11 stay in
        // any case, and a tap that cannot be paid gets its answer from `repeat`.
        if (n == 33 && !json::flag(quote, "ok"))
            continue;
        summon_reveal::RepeatEntry entry;
        entry.count = int(n);
        // Reveal prices are plain digits, as the reveal's own buttons print them.
        entry.cost = std::to_string(json::whole(quote, "cost"));
        entry.icon = currency_icon(quote);
        entry.call = [h, n] { repeat(*h, n); };
        options.repeat.push_back(std::move(entry));
    }
    options.on_confirm = [h] { done(*h); };
    summon_reveal::open_readable(host, rows, options);
}

// Builds a button and a hidden grid for each tier. The button shows the tier's share, and a tap on
// it opens the grid of that tier's skills with the chance of each.
void details(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    host.modals()._close_modal();
    VBoxContainer *box = wk::window(host, ODDS_TITLE, ODDS_NAME);
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    for (const char *paragraph :
         {"Odds are fixed: skill cards have no draw levels and no guarantee.",
          "The first card of a skill teaches it at Lv.1; later copies level it up. Each field chest grants "
          "one "
          "card. Upgrades spend cards and Hollow Jade, never Gold. Deathless skills are not in this pool."})
        box->add_child(wk::_row_label(host, paragraph, ui_kit::FONT_SMALL, ui_kit::MUTED));
    // The weights are read from the quote for a single card, so this window needs one even though
    // it draws nothing.
    const Dict single = game->skill_summon_quote(1);
    const List &weights = json::list(single, "next_weights");
    ScreenHost *h = &host;
    // Covers the first six entries of the rarity order; `toggle_grid` looks for every entry and
    // copes with those that have no grid here.
    for (size_t tier = 0; tier < 6; ++tier) {
        const std::string rarity(skill_rarity::ORDER[tier]);
        const std::vector<std::string> pool = skill_progression::pool(*game, int(tier));
        // Weights are hundredths of a percent: 250 becomes 2.5. A missing or non-numeric weight
        // shows as 0, and its row is still built.
        const double percent = tier < weights.size() && json::is_number(weights[tier])
                                   ? *json::number_of(weights[tier]) / 100.0
                                   : 0.0;
        const Color tint = rarity_color(tier);
        auto row = widgets::small_button(
            host.kit(), "",
            [h, rarity] {
                // The window is looked up at the tap instead of being captured, and nothing
                // happens if no modal is open by then.
                if (VBoxContainer *shown = h->modals().modal_box())
                    toggle_grid(*shown, rarity);
            },
            false, 0, 64);
        row->set_name("SkillOdds_" + rarity);
        row->add_theme_stylebox_override(
            "normal", ui_kit::flat(wk::ROW_BG, Color(tint.r, tint.g, tint.b, 0.55f), 2, 6));
        auto *line = row->make_child<HBoxContainer>("SkillOddsLine");
        line->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        line->set_offsets(Sides(16, 0, -16, 0));
        // The line covers the whole button, so it has to let touches through for the button to
        // receive them.
        line->set_mouse_filter(MouseFilter::Ignore);
        auto name = ui_kit::label(host, std::string(skill_rarity::display(rarity)), ui_kit::FONT_BODY, tint);
        name->set_h_size_flags(SizeFlags{Place::Fill, true});
        line->add_child(std::move(name));
        auto value = ui_kit::plain_label(host, wk::fmt_pct(percent), ui_kit::FONT_BODY, tint);
        value->set_name("SkillOddsValue");
        value->set_custom_minimum_size({110, 0});
        value->set_horizontal_alignment(TextAlign::Right);
        line->add_child(std::move(value));
        box->add_child(std::move(row));

        auto *grid = box->make_child<GridContainer>("SkillOddsGrid_" + rarity);
        grid->set_columns(ODDS_COLUMNS);
        // Starts hidden, in step with the window's meta value, which is not set yet; the first tap
        // on a row therefore opens its grid.
        grid->set_visible(false);
        grid->set_mouse_filter(MouseFilter::Ignore);
        grid->add_theme_constant_override("h_separation", 6);
        grid->add_theme_constant_override("v_separation", 6);
        // One text serves the whole grid, as each skill of a tier has the same chance: 2.5 percent
        // over a pool of 5 gives 0.5 for every cell.
        const std::string each = wk::fmt_pct(cell_chance(percent, int64_t(pool.size())));
        for (const std::string &id : pool) {
            auto *cell = grid->make_child<VBoxContainer>("SkillOddsCell_" + id);
            cell->set_mouse_filter(MouseFilter::Ignore);
            auto icon = std::make_unique<SkillIcon>("SkillOddsIcon");
            icon->full_art = true;
            icon->set_skill(id);
            icon->set_custom_minimum_size({ODDS_CELL, ODDS_CELL});
            icon->tooltip = game->skill_name(id);
            cell->add_child(std::move(icon));
            auto chance = ui_kit::plain_label(host, each, ui_kit::FONT_SMALL, ui_kit::BONE);
            chance->set_name("SkillOddsCellChance");
            chance->set_horizontal_alignment(TextAlign::Center);
            cell->add_child(std::move(chance));
        }
    }
    reward_readability::apply(*box);
    host.modals().set_modal_back([h] { done(*h); });
}

// The common way out of the draw page, the odds window and the reveal. The modal closes first,
// then the page beneath is refreshed in place to show what the draws changed.
void done(ScreenHost &host) {
    host.modals()._close_modal();
    host.session()._refresh_page_in_place();
}

} // namespace skill_summons_ui
