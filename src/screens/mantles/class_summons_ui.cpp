/*
 * Builds the mantle summon window from a snapshot of the saved state and carries a tap through to
 * the reveal. show lays out the rows from one snapshot. draw_row then takes a quote per button and
 * binds it to the tap, and run_draw spends that quote. A refused draw goes back to show, while a
 * successful one passes the receipt's ids to results, whose repeat entries take a new quote and
 * enter run_draw again. No state is held between builds, so a change in wallet, pity or receipt
 * appears only once show runs again.
 */
#include "screens/mantles/class_summons_ui.h"

#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "mantles/class_summons.h"
#include "mantles/seal_mantles.h"
#include "screens/mantles/seal_mantles_ui.h"
#include "skills/skill_rarity.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/letter_plate.h"
#include "ui/reward_readability.h"
#include "ui/screen_host.h"
#include "ui/summon_counts.h"
#include "ui/summon_reveal.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <vector>

namespace class_summons_ui {

namespace {

namespace wk = window_kit;

// The shop's route: a window reached from it closes on back rather than opening another.
constexpr int SHOP_ROUTE = 7;

const ClassSummons *summons_of(const GameState &game) {
    return &game.part<ClassSummons>();
}

// Reads the weights so that index i stands for grade i + 1. An entry that is not a number becomes
// 0 rather than being dropped, since dropping it would shift every later grade down by one.
// Negative entries are raised to 0 as well, which keeps the sum in rate_text from shrinking.
std::vector<int64_t> weights_of(const ClassSummons &summons) {
    std::vector<int64_t> out;
    for (const Value &v : json::list(summons.content(), "weights"))
        out.push_back(json::is_number(v) ? std::max<int64_t>(0, json::whole(v)) : 0);
    return out;
}

// A grade's weight as a share of all of them, the sum taken as at least 1.
std::string rate_text(const std::vector<int64_t> &weights, size_t index) {
    int64_t sum = 0;
    for (int64_t w : weights)
        sum += w;
    // With weights 50, 30, 20 and index 1 this is 100 × 30 / 100 = 30. If all weights are 0 the
    // divisor is held at 1, so the share is 0 instead of a division by zero. An index past the end
    // also gives 0.
    const double share =
        index < weights.size() ? 100.0 * double(weights[index]) / double(std::max<int64_t>(1, sum)) : 0;
    return wk::fmt_pct(share);
}

// Takes the grade as a 1-based position in the mantle records, so it relies on their order: grade
// 1 is records[0] and grade 19 is records[18]. A grade below 1 or past the last record gives an
// empty id.
std::string mantle_id_of_grade(const GameState &game, int64_t grade) {
    const std::vector<Dict> &records = game.part<SealMantles>().records();
    return grade >= 1 && size_t(grade) <= records.size() ? json::text(records[size_t(grade - 1)], "id")
                                                         : std::string();
}

// The id stands in for the name in two cases: when no record matches it, and when the record has
// no "name". The label is therefore still filled for an id that the content no longer holds.
std::string mantle_name(const GameState &game, const std::string &id) {
    const Dict *record = game.part<SealMantles>().record(id);
    return record ? json::text(*record, "name", id) : id;
}

std::unique_ptr<PanelContainer> portrait_tile(ScreenHost &host, const GameState &game, const std::string &id,
                                              float px, const std::string &badge) {
    return letter_plate::tile(host, seal_mantles::portrait(game, id), mantle_name(game, id), px, badge);
}

// Only "diamond" is tested, so every other funding key shows the ticket picture. A new kind of
// funding needs its own case here, or it would appear as tickets.
std::string wallet_icon(std::string_view funding) {
    return funding == "diamond" ? DIAMOND_ICON : TICKET_ICON;
}

// The route is read when back is pressed, not when the window is built, so the choice follows the
// page the player is on at that moment. The host is captured as a pointer and must outlive the
// modal.
void back_to_mantles(ScreenHost &host) {
    ScreenHost *h = &host;
    host.modals().set_modal_back([h] {
        if (h->routes().page_index() == SHOP_ROUTE)
            h->modals()._close_modal();
        else
            seal_mantles_ui::show(*h);
    });
}

void run_draw(ScreenHost &host, const Dict &quote);

// A fresh quote for a repeat: the funding rule on the snapshot of the moment.
Dict fresh_quote(const GameState &game, int64_t count) {
    // The funding is chosen again for this count. A quote kept from before a draw would still name
    // the wallet that was right then: with 10 tickets a ×10 is funded by tickets, but once they
    // are spent the repeat must ask for diamonds.
    const ClassSummons &summons = game.part<ClassSummons>();
    return summons.quote(game, count, funding_for(summons.snapshot(game.state()), count));
}

// Runs one summon on the given quote and opens the next window, whichever way it ends. The first
// buttons and the reveal's repeat entries share this path, so refusals and the HUD refresh behave
// alike for both.
void run_draw(ScreenHost &host, const Dict &quote) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict result = game->part<ClassSummons>().draw(*game, quote);
    if (!json::flag(result, "ok")) {
        // The message is raised before show rebuilds the window. The rebuild takes new quotes, so
        // a price or funding that had gone stale is replaced and the next tap doesn't repeat the
        // same refusal.
        summon_reveal::refused(host, json::text(result, "message"));
        show(host);
        return;
    }
    // The HUD is refreshed as soon as the draw has gone through, because the reveal opened below
    // may stay up for a while and the wallets have already changed.
    host.session()._update_hud();
    std::vector<std::string> ids;
    for (const Value &v : json::list(json::rec(result, "receipt"), "ids"))
        if (v.is_string())
            ids.emplace_back(v.get_string());
    // The count comes from the quote, not from the number of ids, as it decides which repeats the
    // reveal offers. It is read before results starts, which matters because the quote is a
    // reference to the tapped callback's copy and that button's window is about to be replaced.
    results(host, ids, json::whole(quote, "count"));
}

void rates_row(ScreenHost &host, VBoxContainer &box, const GameState &game,
               const std::vector<int64_t> &weights) {
    auto *row = box.make_child<HBoxContainer>("ClassRates");
    row->set_alignment(BoxAlign::Center);
    row->set_mouse_filter(MouseFilter::Ignore);
    row->add_theme_constant_override("separation", 12);
    // At most three tiles are built, fewer when the content lists fewer weights. The shares still
    // come from the full list, so the three captions need not add up to 100%. The rest of the odds
    // are on the help page.
    for (size_t i = 0; i < std::min<size_t>(3, weights.size()); ++i) {
        auto *column = row->make_child<VBoxContainer>("ClassRateTile" + std::to_string(i + 1));
        column->set_mouse_filter(MouseFilter::Ignore);
        column->add_child(portrait_tile(host, game, mantle_id_of_grade(game, int64_t(i + 1)), RATE_TILE,
                                        fill("G%d", {int64_t(i + 1)})));
        auto rate = ui_kit::plain_label(host, rate_text(weights, i), ui_kit::FONT_BODY, ui_kit::BONE);
        rate->set_name("ClassRate" + std::to_string(i + 1));
        rate->set_horizontal_alignment(TextAlign::Center);
        column->add_child(std::move(rate));
    }
}

void pity_row(ScreenHost &host, VBoxContainer &box, const GameState &game, const Dict &view) {
    auto bonus = ui_kit::label(host, "Summon Bonus: Grade 19 Mantle", ui_kit::FONT_BODY, ui_kit::GOLD);
    bonus->set_name("ClassBonus");
    bonus->set_horizontal_alignment(TextAlign::Center);
    box.add_child(std::move(bonus));
    auto *row = box.make_child<HBoxContainer>("ClassPity");
    row->set_mouse_filter(MouseFilter::Ignore);
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 10);
    // The snapshot's limit wins and the built-in constant serves only when the snapshot has none.
    // The bar's length and its caption both use these two numbers, so they can't disagree.
    const int64_t limit = json::whole(view, "pity_limit", class_summons::PITY_LIMIT);
    const int64_t pity = json::whole(view, "pity");
    auto bar = wk::value_bar(host, double(pity), double(limit), wk::BAR_FILL,
                             fill("%s / %s", {wk::fmt_num(double(pity)), wk::fmt_num(double(limit))}));
    bar->set_name("ClassPityBar");
    bar->set_h_size_flags(SizeFlags{Place::Fill, true});
    row->add_child(std::move(bar));
    auto prize =
        portrait_tile(host, game, mantle_id_of_grade(game, class_summons::PITY_GRADE), PRIZE_TILE, "");
    prize->set_name("ClassBonusPrize");
    row->add_child(std::move(prize));
}

void wallet_row(ScreenHost &host, VBoxContainer &box, const Dict &view) {
    auto *row = box.make_child<HBoxContainer>("ClassWallets");
    row->set_mouse_filter(MouseFilter::Ignore);
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 8);
    // Each key serves three times: as the snapshot field holding the balance, as the picture's
    // selector and as the end of the label's name. Renaming one means changing the snapshot and
    // funding_for with it.
    for (const char *funding : {"diamond", "class_ticket"}) {
        row->add_child(wk::_art(wk::Icon(wallet_icon(funding)), wk::WALLET_ICON));
        auto amount = ui_kit::plain_label(host, wk::fmt_num(double(json::whole(view, funding))),
                                          ui_kit::FONT_BODY, ui_kit::BONE);
        amount->set_name(std::string("ClassWallet_") + funding);
        row->add_child(std::move(amount));
    }
}

void draw_row(ScreenHost &host, VBoxContainer &box, const GameState &game, const Dict &view, bool locked) {
    auto *row = box.make_child<HBoxContainer>("ClassDraws");
    row->set_alignment(BoxAlign::Center);
    row->set_mouse_filter(MouseFilter::Ignore);
    row->add_theme_constant_override("separation", 12);
    ScreenHost *h = &host;
    for (int64_t count : {int64_t(1), int64_t(10)}) {
        // Funding is settled per button, so the two can name different wallets. With 4 tickets the
        // ×1 button asks for tickets and the ×10 button for diamonds, each with its own icon and
        // cost.
        const std::string funding = funding_for(view, count);
        const Dict quote = summons_of(game)->quote(game, count, funding);
        const std::string blocked = blocked_text(json::text(quote, "reason"));
        const std::string amount =
            blocked.empty() ? wk::fmt_num(double(json::whole(quote, "cost"))) : blocked;
        const bool ok = json::flag(quote, "ok");
        // The quote is captured by value, so the callback still has it after this loop ends. The
        // button is switched off for a lock or a blocked caption only. Another reason for a quote
        // that is not ok keeps its price on the button, and run_draw reports the refusal.
        auto button = wk::price_button(
            host, fill("SUMMON ×%d", {count}), wk::Icon(wallet_icon(funding)), amount,
            [h, quote] { run_draw(*h, quote); }, ok, count == 1 ? "ClassDrawConfirm" : "ClassDrawConfirm10",
            locked || !blocked.empty(), DRAW_W, DRAW_H);
        row->add_child(std::move(button));
    }
}

void receipt_section(ScreenHost &host, VBoxContainer &box, const GameState &game, const Dict &receipt) {
    const List &ids = json::list(receipt, "ids");
    if (receipt.empty() || ids.empty())
        return;
    // The stored start is the number before the first summon, hence the + 1. A start of 20 and an
    // end of 30 read "#21–30", which covers ten summons.
    wk::section_header(
        box, "SAVED RECEIPT",
        fill("#%d–%d", {json::whole(receipt, "start_sequence") + 1, json::whole(receipt, "end_sequence")}));
    // Tallies repeats while keeping the order of first appearance, which a map sorted by id would
    // lose. The ids a, b, a give a ×2 and then b ×1. Entries that are not strings are skipped.
    std::vector<std::pair<std::string, int64_t>> seen;
    for (const Value &v : ids) {
        if (!v.is_string())
            continue;
        const std::string id(v.get_string());
        auto at = std::find_if(seen.begin(), seen.end(), [&](const auto &p) { return p.first == id; });
        if (at == seen.end())
            seen.emplace_back(id, 1);
        else
            ++at->second;
    }
    auto *grid = box.make_child<GridContainer>("ClassReceipt");
    grid->set_mouse_filter(MouseFilter::Ignore);
    grid->set_columns(6);
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    for (const auto &[id, times] : seen) {
        auto tile = portrait_tile(host, game, id, RECEIPT_TILE, "");
        tile->set_name("ClassReceipt_" + id);
        tile->tooltip = mantle_name(game, id);
        wk::corner_badge(host, *tile, fill("×%d", {times}));
        grid->add_child(std::move(tile));
    }
}

} // namespace

std::string funding_for(const Dict &view, int64_t count) {
    // The choice is all or nothing and never splits a summon between wallets: 9 tickets against a
    // count of 10 gives "diamond" and leaves the tickets alone.
    return json::whole(view, "class_ticket") >= count ? "class_ticket" : "diamond";
}

std::string reveal_rarity(int64_t grade) {
    // Grades 1 to 3 give index 0, 4 to 6 give 1, and 18 gives 17 / 3 = 5. Grade 19 gives 6, and
    // the clamp keeps higher grades there too. Grades of 0 or less land on 0, so the lookup stays
    // within the first seven entries of ORDER.
    const int64_t index = std::clamp<int64_t>((grade - 1) / 3, 0, 6);
    return std::string(skill_rarity::ORDER[size_t(index)]);
}

// "locked" is left out on purpose of the flow: it returns "", so a locked button keeps showing its
// price, and show passes the lock on separately with its reason in a line above the buttons.
std::string blocked_text(std::string_view reason) {
    if (reason == "disabled")
        return "SUMMON UNRELEASED";
    if (reason == "record_cap")
        return "RECORD LIMIT";
    if (reason == "durability_required")
        return "SAVE REQUIRED";
    return "";
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    VBoxContainer *box = wk::window(host, TITLE, NAME);
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    const ClassSummons &summons = game->part<ClassSummons>();
    const Dict view = summons.snapshot(game->state());
    // An unreadable snapshot ends the build here with a single line of text, so no row below has
    // to cope with missing balances and no draw button is offered.
    if (!json::flag(view, "ok")) {
        box->add_child(wk::_row_label(host, UNREADABLE));
        return;
    }
    ScreenHost *h = &host;
    if (HBoxContainer *header = host.modals().modal_header()) {
        auto help = widgets::small_button(
            host.kit(), "?", [h] { _help(*h); }, false, wk::HELP_SIDE, wk::HELP_SIDE);
        help->set_name("ClassSummonHelp");
        help->tooltip = "Help";
        header->add_child(std::move(help));
        wk::tidy_header(*header);
    }
    rates_row(host, *box, *game, weights_of(summons));
    pity_row(host, *box, *game, view);
    wallet_row(host, *box, view);
    if (!json::flag(view, "enabled")) {
        auto inactive = ui_kit::label(host, "INACTIVE CANDIDATE", ui_kit::FONT_BODY, ui_kit::MUTED);
        inactive->set_horizontal_alignment(TextAlign::Center);
        box->add_child(std::move(inactive));
    }
    // Taken only to learn whether the mantles are locked. One quote for a count of 1 answers for
    // both buttons, and it also decides whether the unlock message is shown.
    const Dict single = summons.quote(*game, 1, funding_for(view, 1));
    const bool locked = json::text(single, "reason") == "locked";
    if (locked && game->data()) {
        auto why = wk::_row_label(host, content_unlocks::message(content_unlocks::gates(*game->data()),
                                                                 "seal_mantles", game->data().get()));
        why->set_name("ClassLockReason");
        why->set_horizontal_alignment(TextAlign::Center);
        box->add_child(std::move(why));
    }
    draw_row(host, *box, *game, view, locked);
    receipt_section(host, *box, *game, json::rec(view, "receipt"));
    reward_readability::apply(*box);
    back_to_mantles(host);
}

void results(ScreenHost &host, const std::vector<std::string> &ids, int64_t count) {
    GameState *game = host.session().game();
    if (!game)
        return;
    std::vector<summon_reveal::Row> rows;
    for (const std::string &id : ids) {
        summon_reveal::Row row;
        const Dict *record = game->part<SealMantles>().record(id);
        // An id without a record is still revealed, as grade 1 and under its bare id, so the
        // number of cards matches the number of ids received.
        const int64_t grade = record ? json::whole(*record, "grade", 1) : 1;
        row.rarity = reveal_rarity(grade);
        row.texture = seal_mantles::portrait(*game, id);
        row.name = mantle_name(*game, id);
        row.grade = int(grade);
        row.show_grade = true;
        rows.push_back(std::move(row));
    }
    summon_reveal::Options options;
    options.named = true;
    options.auto_repeat = true;
    ScreenHost *h = &host;
    for (int64_t n : summon_counts::repeat_counts({1, 10}, count, {10})) {
        // This quote only fills in the price, the icon and the lock of the entry. It is not the
        // one that gets spent.
        const Dict quote = fresh_quote(*game, n);
        summon_reveal::RepeatEntry entry;
        entry.count = int(n);
        entry.cost = wk::fmt_num(double(json::whole(quote, "cost")));
        entry.icon = wallet_icon(json::text(quote, "funding"));
        entry.disabled = json::text(quote, "reason") == "locked";
        // Looks the game up and quotes again at the moment of the call, since an automatic repeat
        // may run well after the entry was built and the balances may have moved. Only the count
        // is carried over.
        entry.call = [h, n] {
            if (GameState *g = h->session().game())
                run_draw(*h, fresh_quote(*g, n));
        };
        options.repeat.push_back(std::move(entry));
    }
    options.on_confirm = [h] { show(*h); };
    summon_reveal::open_readable(host, rows, options);
}

void _help(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const ClassSummons &summons = game->part<ClassSummons>();
    ScreenHost *h = &host;
    VBoxContainer *box =
        help_sheet::open(host, HELP_PAGE, help_sheet::topic_args(host, HELP_PAGE), [h] { show(*h); });
    if (!box)
        return;
    // Uses the same weights and rate_text as the main window, so a grade's odds read the same in
    // both. Here every grade is listed, four to a row.
    const std::vector<int64_t> weights = weights_of(summons);
    auto *table = box->make_child<GridContainer>("ClassOddsTable");
    table->set_columns(4);
    table->set_mouse_filter(MouseFilter::Ignore);
    table->add_theme_constant_override("h_separation", 16);
    for (size_t i = 0; i < weights.size(); ++i) {
        auto cell = ui_kit::plain_label(host, fill("G%d  %s", {int64_t(i + 1), rate_text(weights, i)}),
                                        ui_kit::FONT_SMALL, ui_kit::BONE);
        cell->set_name("ClassOdds" + std::to_string(i + 1));
        table->add_child(std::move(cell));
    }
}

} // namespace class_summons_ui
