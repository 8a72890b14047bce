// The talisman window, the draw odds by summon level and the card reveal of every gear draw.

#include "base/format.h"
#include "engine/containers.h"
#include "equipment/equipment_collection.h"
#include "game/game_state.h"
#include "screens/shop/economy_summon_panel.h"
#include "screens/shop/equipment_summon_chrome.h"
#include "screens/shop/summon_quote_controls.h"
#include "shop/proposed_economy.h"
#include "skills/skill_rarity.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/reward_readability.h"
#include "ui/screen_host.h"
#include "ui/summon_reveal.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace economy_summon_panel {

namespace {

namespace wk = window_kit;
namespace sqc = summon_quote_controls;

// Host metadata key for the odds window's category and level. Keeping them on the host lets the
// choice survive the window being rebuilt on each step.
constexpr const char *BROWSE_MARK = "summon_odds_browse";
constexpr float LEVEL_BAR_W = 360, RARITY_PLATE_H = 60, STEP_SIDE = 56;

// Only "accessory" means talismans. Every other category string takes the weapon path in the
// helpers below.
bool talismans(std::string_view category) {
    return category == "accessory";
}

Dict quote_of(GameState &game, std::string_view category, int64_t count) {
    return talismans(category) ? game.talisman_summon_preview(count) : game.collection_summon_preview(count);
}

// Skips entries that aren't numbers and keeps the order and any duplicates; callers that need
// unique counts filter them themselves.
std::vector<int64_t> counts_of(const Dict &quote, std::string_view key) {
    std::vector<int64_t> out;
    for (const Value &v : json::list(quote, key))
        if (json::is_number(v))
            out.push_back(json::whole(v));
    return out;
}

// A quote without usable counts still offers a single draw and an 11-draw.
std::vector<int64_t> public_counts(const Dict &quote) {
    std::vector<int64_t> counts = counts_of(quote, "public_counts");
    return counts.empty() ? std::vector<int64_t>{1, 11} : counts;
}

// Copies a refused quote as well, with ok false and its message, so the controls can show why. The
// quote's sequence isn't carried over; show_talisman keeps it beside the controls.
sqc::Quote control_quote(const Dict &q) {
    sqc::Quote out;
    out.count = int(json::whole(q, "count"));
    out.cost = json::num(q, "cost");
    out.currency = json::text(q, "currency", "diamond");
    out.currency_label = json::text(q, "currency_label", "Diamonds");
    out.ok = json::flag(q, "ok");
    out.message = json::text(q, "message");
    out.wallet = json::num(q, "wallet");
    return out;
}

// Unpacks a 0xRRGGBB value: 0xff8000 gives 255, 128, 0.
Color rarity_color(std::string_view rarity) {
    const uint32_t rgb = skill_rarity::color(rarity);
    return Color::bytes(int(rgb >> 16) & 0xff, int(rgb >> 8) & 0xff, int(rgb) & 0xff);
}

Dict draw_of(GameState &game, std::string_view category, int64_t count, int64_t sequence) {
    return talismans(category) ? game.summon_collection_talismans(count, sequence)
                               : game.summon_collection_weapons(count, sequence);
}

// Draws with the sequence that was quoted when the buttons were built, not a fresh one, so the
// draw is tied to the offer the player saw. A refusal reopens the talisman window with the
// message, or leads back to the shop for weapons; a success refreshes the HUD and opens the
// reveal.
void commit(ScreenHost &host, const sqc::Quote &shown, int64_t sequence, const std::string &category) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict result = draw_of(*game, category, shown.count, sequence);
    if (!json::flag(result, "ok")) {
        host.feedback().play_ui_cue("error");
        if (talismans(category))
            show_talisman(host, json::text(result, "message"));
        else
            _back(host, category);
        return;
    }
    host.session()._update_hud();
    _gear_results(host, result, category);
}

// Draws again from the reveal. The draw just made may have changed cost, wallet and sequence, so
// it takes a new quote at the press.
void repeat_gear(ScreenHost &host, int64_t count, const std::string &category) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict quote = quote_of(*game, category, count);
    // A refused quote stands in for the result, so a refusal before the draw and one from the draw
    // itself share the branch below.
    const Dict result =
        json::flag(quote, "ok") ? draw_of(*game, category, count, json::whole(quote, "sequence")) : quote;
    if (!json::flag(result, "ok")) {
        summon_reveal::refused(host, json::text(result, "message"));
        return;
    }
    host.session()._update_hud();
    _gear_results(host, result, category);
}

void level_row(ScreenHost &host, VBoxContainer &box, const Dict &quote) {
    auto *row = box.make_child<HBoxContainer>("SummonLevelRow");
    row->set_alignment(BoxAlign::Center);
    row->set_mouse_filter(MouseFilter::Ignore);
    row->add_theme_constant_override("separation", 10);
    row->add_child(wk::chip(host, fill("Lv.%d", {json::whole(quote, "level", 1)}), ui_kit::GOLD));
    const int64_t next = json::whole(quote, "next_level_draws");
    const int64_t draws = json::whole(quote, "draws");
    // No further draws to reach means the top level: the bar is then filled as 1 of 1 and reads
    // "MAX", which also avoids a target of zero.
    auto bar = next > 0
                   ? wk::value_bar(host, double(draws), double(next), wk::BAR_FILL,
                                   fill("%s / %s", {_short_num(double(draws)), _short_num(double(next))}))
                   : wk::value_bar(host, 1, 1, wk::BAR_FILL, "MAX");
    bar->set_name("SummonLevelBar");
    bar->set_custom_minimum_size({LEVEL_BAR_W, 0});
    row->add_child(std::move(bar));
}

} // namespace

// Without stored metadata the struct's defaults are returned. Negative levels are raised to 0, and
// 0 means that no level was picked, so _weapon_odds shows the player's current one.
OddsBrowse odds_browse(const ScreenHost &host) {
    OddsBrowse browse;
    const Value v = host.get_meta(BROWSE_MARK);
    if (const Dict *d = v.if_object()) {
        browse.category = json::text(*d, "category", "weapon");
        browse.level = std::max<int64_t>(0, json::whole(*d, "level"));
    }
    return browse;
}

void set_odds_browse(ScreenHost &host, const OddsBrowse &browse) {
    host.set_meta(BROWSE_MARK, Dict{{"category", browse.category}, {"level", browse.level}});
}

// Turns summed odds per grade into one line, highest grade first, scaled to their own total. Sums
// of 0.6 for grade 1, 0.3 for 2 and 0.1 for 3 give "G3 10%  ·  G2 30%  ·  G1 60%". Each share is
// rounded alone, so three equal grades read 33% each and add up to 99.
std::string grade_line(const std::vector<std::pair<int64_t, double>> &grade_sums) {
    double total = 0;
    for (const auto &[grade, sum] : grade_sums)
        total += sum;
    // Keeps the division below defined when all sums are zero.
    total = std::max(total, 0.0001);
    std::vector<std::pair<int64_t, double>> sorted = grade_sums;
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::string out;
    for (const auto &[grade, sum] : sorted) {
        if (!out.empty())
            out += "  ·  ";
        out += fill("G%d %d%%", {grade, int64_t(std::llround(sum / total * 100.0))});
    }
    return out;
}

// Leads from a sub-window to the place where its family is drawn. Relics and talismans have
// windows of their own; any other family falls through to the shop page.
void _back(ScreenHost &host, std::string_view family) {
    if (family == "relic") {
        show_relic_hall(host);
    } else if (talismans(family)) {
        show_talisman(host);
    } else {
        // The weapon draws live on the shop page's summon counter.
        host.modals()._close_modal();
        host.routes()._open_shop("summon", "equipment");
    }
}

// Builds the talisman window from a single-draw quote, which supplies the wallet, the notes and
// the level bar, then quotes each offered count separately for its button. The message is the
// refusal text when commit comes back here after a failed draw.
void show_talisman(ScreenHost &host, const std::string &message) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    const Dict single = game->talisman_summon_preview(1);
    VBoxContainer *box = wk::window(host, TALISMANS_TITLE, TALISMANS);
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    sqc::wallet(host, *box, control_quote(single));
    quote_notes(host, *box, single, message);
    level_row(host, *box, single);
    // The single draw always comes first, and repeats are dropped: public counts of 1 and 11 give
    // 1, 11, while 10 and 50 give 1, 10, 50.
    std::vector<int64_t> counts{1};
    for (int64_t n : public_counts(single))
        if (std::find(counts.begin(), counts.end(), n) == counts.end())
            counts.push_back(n);
    std::vector<sqc::Quote> quotes;
    // Keeps the sequence of each count's own quote, since the control's quote has no place for it.
    // The draw callback copies this map and looks the pressed count up in it.
    std::map<int, int64_t> sequences;
    for (int64_t n : counts) {
        const Dict q = game->talisman_summon_preview(n);
        quotes.push_back(control_quote(q));
        sequences[int(n)] = json::whole(q, "sequence");
    }
    ScreenHost *h = &host;
    sqc::actions(
        host, *box, quotes,
        [h, sequences](const sqc::Quote &q) {
            auto at = sequences.find(q.count);
            commit(*h, q, at == sequences.end() ? 0 : at->second, "accessory");
        },
        "TalismanDraw");
    wk::action_row(
        host, *box,
        {_milestone_spec(host, "accessory"), wk::ButtonSpec{.text = "ODDS",
                                                            .call = [h] { _weapon_odds(*h, "accessory"); },
                                                            .name = "TalismanOdds"}})
        ->set_name("TalismanHubRow");
    reward_readability::apply(*box);
    equipment_summon_chrome::install(*host.modals().overlay());
    ScreenHost *back = &host;
    // On the shop page the window lies over the summon counter already, so closing it is enough.
    // From another page, going back opens the shop there.
    host.modals().set_modal_back([back] {
        if (back->routes().page_index() == SHOP_ROUTE)
            back->modals()._close_modal();
        else
            _back(*back, "weapon");
    });
}

// Shows the odds for one category at one draw level. An empty category keeps the one stored on the
// host, which is how the level buttons rebuild the window without changing it.
void _weapon_odds(ScreenHost &host, std::string_view category) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    OddsBrowse browse = odds_browse(host);
    // A level browsed for one category says nothing about the other, so a switch resets it to 0
    // and the window starts at the new category's current level.
    if (!category.empty() && category != browse.category) {
        browse.category = std::string(category);
        browse.level = 0;
        set_odds_browse(host, browse);
    }
    const Dict single = quote_of(*game, browse.category, 1);
    const int64_t max_level = std::max<int64_t>(1, json::whole(single, "max_level"));
    const int64_t current = json::whole(single, "level", 1);
    // With a current level of 4 and a maximum of 10, a stored 0 shows 4, a stored 7 shows 7 and a
    // stored 12 shows 10.
    const int64_t level = std::clamp<int64_t>(browse.level > 0 ? browse.level : current, 1, max_level);
    VBoxContainer *box = wk::window(host, DRAW_ODDS_TITLE, DRAW_ODDS);
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    wk::help_note(host, *box, "Every draw feeds the forge-fire; a hotter fire turns up rarer steel.");
    ScreenHost *h = &host;
    // Stores the new level and then opens the window anew. The lambda is copied into both buttons
    // and captures the host pointer and the maximum by value, so it doesn't depend on this call's
    // locals.
    auto step = [h, max_level](int64_t to) {
        OddsBrowse b = odds_browse(*h);
        b.level = std::clamp<int64_t>(to, 1, max_level);
        set_odds_browse(*h, b);
        _weapon_odds(*h);
    };
    auto *selector = box->make_child<HBoxContainer>("WeaponOddsLevel");
    selector->set_alignment(BoxAlign::Center);
    selector->set_mouse_filter(MouseFilter::Ignore);
    selector->add_theme_constant_override("separation", 12);
    auto prev = widgets::small_button(
        host.kit(), "<", [step, level] { step(level - 1); }, false, STEP_SIDE, STEP_SIDE);
    prev->set_name("WeaponOddsPrev");
    prev->set_disabled(level <= 1);
    selector->add_child(std::move(prev));
    // Gold marks the player's own level; a level that is only being browsed is shown in the plain
    // colour.
    auto progress = ui_kit::plain_label(
        host,
        fill(ui_kit::tr_text(host, "%s · Draw Lv.%d"),
             {ui_kit::tr_text(host, talismans(browse.category) ? "Talismans" : "Blades"), level}),
        ui_kit::FONT_BODY, level == current ? ui_kit::GOLD : ui_kit::BONE);
    progress->set_name("WeaponOddsProgress");
    selector->add_child(std::move(progress));
    auto next = widgets::small_button(
        host.kit(), ">", [step, level] { step(level + 1); }, false, STEP_SIDE, STEP_SIDE);
    next->set_name("WeaponOddsNext");
    next->set_disabled(level >= max_level);
    selector->add_child(std::move(next));

    // The shown level counts from 1 and the odds table from 0, so Lv.1 asks for level 0. The clamp
    // above keeps this from going negative.
    const std::vector<double> odds = game->part<ProposedEconomy>().level_odds(level - 1);
    const List &outcomes = json::list(single, "outcomes");
    // Odds and outcomes are paired by index, and each pair is added once to its rarity and once to
    // its grade. Rare grade 1 at 0.02 and Rare grade 2 at 0.01 give Rare 0.03, and 0.02 and 0.01
    // for the two grades. Vectors are used so the plates keep the order in which rarities first
    // appear.
    std::vector<std::pair<std::string, double>> rarities;
    std::vector<std::pair<int64_t, double>> grades;
    // Stops at the shorter list, so an outcome without odds, or odds without an outcome, is left
    // out.
    for (size_t i = 0; i < std::min(odds.size(), outcomes.size()); ++i) {
        if (!outcomes[i].is_object())
            continue;
        const Dict &o = outcomes[i].get_object();
        const std::string rarity = json::text(o, "rarity");
        const int64_t grade = json::whole(o, "grade");
        auto r =
            std::find_if(rarities.begin(), rarities.end(), [&](const auto &p) { return p.first == rarity; });
        if (r == rarities.end())
            rarities.emplace_back(rarity, odds[i]);
        else
            r->second += odds[i];
        auto g = std::find_if(grades.begin(), grades.end(), [&](const auto &p) { return p.first == grade; });
        if (g == grades.end())
            grades.emplace_back(grade, odds[i]);
        else
            g->second += odds[i];
    }
    for (const auto &[rarity, sum] : rarities) {
        auto *plate = box->add(wk::row_card());
        plate->set_name("WeaponOdds_" + rarity);
        plate->set_custom_minimum_size({0, RARITY_PLATE_H});
        plate->add_theme_stylebox_override("panel", ui_kit::flat(wk::ROW_BG, rarity_color(rarity), 2, 6));
        auto *line = plate->make_child<HBoxContainer>("WeaponOddsLine");
        line->set_mouse_filter(MouseFilter::Ignore);
        auto name = ui_kit::label(host, std::string(skill_rarity::display(rarity)), ui_kit::FONT_BODY,
                                  rarity_color(rarity));
        name->set_h_size_flags(SizeFlags{Place::Fill, true});
        line->add_child(std::move(name));
        auto chance = ui_kit::plain_label(host, pct_text(sum), ui_kit::FONT_BODY, ui_kit::BONE);
        chance->set_name("WeaponOddsChance");
        line->add_child(std::move(chance));
    }
    auto grade_text = wk::_row_label(host, grade_line(grades), ui_kit::FONT_SMALL, ui_kit::MUTED);
    grade_text->set_name("WeaponOddsGrades");
    grade_text->set_auto_translate(AutoTranslate::Off);
    box->add_child(std::move(grade_text));
    reward_readability::apply(*box);
    // The category is copied for the back handler, so it returns to the family shown here even if
    // the stored choice changes later.
    const std::string shown = browse.category;
    host.modals().set_modal_back([h, shown] {
        if (h->routes().page_index() == SHOP_ROUTE)
            h->modals()._close_modal();
        else
            _back(*h, shown);
    });
}

// Turns the drawn ids into reveal cards and offers further draws from the same screen. It is
// reached only after a successful draw, from commit or repeat_gear.
void _gear_results(ScreenHost &host, const Dict &result, std::string_view category) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const EquipmentCollection &collection = game->part<EquipmentCollection>();
    std::vector<summon_reveal::Row> rows;
    const List &ids = json::list(result, "ids");
    for (const Value &v : ids) {
        if (!v.is_string())
            continue;
        const Dict def = collection.definition(v.get_string());
        summon_reveal::Row row;
        row.texture = json::text(def, "texture");
        // A definition without these fields still yields a card, with the id as its name, rarity
        // "Common" and grade 1.
        row.name = json::text(def, "name", std::string(v.get_string()));
        row.rarity = json::text(def, "rarity", "Common");
        row.grade = int(json::whole(def, "grade", 1));
        row.rarity_text = std::string(skill_rarity::display(row.rarity));
        rows.push_back(std::move(row));
    }
    const std::string cat(category);
    const Dict single = quote_of(*game, cat, 1);
    const std::vector<int64_t> offered = public_counts(single);
    // Only the multi-draws count as packs: offers of 1, 11 and 33 leave 11 and 33. If nothing
    // above 1 is offered, a pack of 10 stands in, so the list is never empty.
    std::vector<int64_t> packs;
    for (int64_t n : offered)
        if (n > 1)
            packs.push_back(n);
    if (packs.empty())
        packs = {10};
    summon_reveal::Options options;
    options.auto_repeat = true;
    ScreenHost *h = &host;
    for (int64_t n : repeat_counts(offered, int64_t(ids.size()), packs)) {
        const Dict q = quote_of(*game, cat, n);
        // The 33-draw is hidden when its quote is refused. Other counts keep their button, and
        // pressing one then ends in repeat_gear's refusal message.
        if (n == 33 && !json::flag(q, "ok"))
            continue;
        summon_reveal::RepeatEntry entry;
        entry.count = int(n);
        entry.cost = _short_num(json::num(q, "cost"));
        entry.icon = DIAMOND_ICON;
        // Captures the count but no sequence, because repeat_gear quotes again when pressed.
        entry.call = [h, n, cat] { repeat_gear(*h, n, cat); };
        options.repeat.push_back(std::move(entry));
    }
    // Follows the same rule as the windows' back handlers: close over the shop page, otherwise go
    // to the category's own place.
    options.on_confirm = [h, cat] {
        if (h->routes().page_index() == SHOP_ROUTE)
            h->modals()._close_modal();
        else
            _back(*h, cat);
    };
    summon_reveal::open_readable(host, rows, options);
}

} // namespace economy_summon_panel
