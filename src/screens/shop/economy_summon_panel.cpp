/*
 * Turns the game's relic quotes into windows: a hall of relic cards, an odds list and the reveal
 * that follows a draw. A card's button runs enhance, which applies the result and rebuilds the
 * hall, while relic_draw takes a quote, spends it and passes the result to _relic_results, whose
 * repeat entries call relic_draw again. No relic state is held between these steps, so every
 * window reads a fresh relic_summon_preview when it opens. The callbacks hold a raw ScreenHost
 * pointer, so the host has to outlive the windows it shows.
 */
#include "screens/shop/economy_summon_panel.h"

#include "base/format.h"
#include "engine/containers.h"
#include "game/game_state.h"
#include "shop/proposed_economy.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/letter_plate.h"
#include "ui/relic_icons.h"
#include "ui/reward_readability.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/summon_reveal.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <string>

namespace economy_summon_panel {

namespace {

namespace wk = window_kit;

constexpr float ENHANCE_W = 158, ENHANCE_H = 80, ODDS_ICON = 64;

// A typed copy of one catalog row. Level and copies both at 0 mean the player does not own the
// relic. A cap of 0 never counts as reached: level 5 with cap 5 is maxed, level 5 with cap 0 is
// not, and uncapped overrides the cap altogether.
struct RelicRow {
    std::string id, name, effect, next;
    int64_t level = 0, copies = 0, spares = 0, cap = 0;
    bool uncapped = false;
    double success = 100;
    bool owned() const { return level > 0 || copies > 0; }
    bool maxed() const { return !uncapped && cap > 0 && level >= cap; }
    // Owning the relic is not enough; at least one spare copy is needed as well.
    bool can_level() const { return owned() && !maxed() && spares >= 1; }
};

// A row without a name shows its id instead, and a row without a success value counts as 100
// percent.
RelicRow relic_row(const Dict &row) {
    RelicRow r;
    r.id = json::text(row, "id");
    r.name = json::text(row, "name", r.id);
    r.effect = json::text(row, "effect_label");
    r.next = json::text(row, "next_value");
    r.level = json::whole(row, "level");
    r.copies = json::whole(row, "copies");
    r.spares = json::whole(row, "spares");
    r.cap = json::whole(row, "level_cap");
    r.uncapped = json::flag(row, "uncapped");
    r.success = json::num(row, "success", 100);
    return r;
}

// Gives an empty path while the host has no screen content, so callers have to cope with a relic
// that has no icon.
std::string relic_icon(ScreenHost &host, const GameState &game, const std::string &id) {
    const ScreenContent *content = host.session().screen_content();
    return content ? relic_icons::for_relic(game, content->stat_icons, id) : "";
}

bool on_shop(const ScreenHost &host) {
    return host.routes().page_index() == SHOP_ROUTE;
}

// The route is tested when back is pressed, not when the window opens. `elsewhere` is a plain
// function pointer, so it can only be a function or a lambda that captures nothing.
void back_or_close(ScreenHost &host, void (*elsewhere)(ScreenHost &)) {
    ScreenHost *h = &host;
    host.modals().set_modal_back([h, elsewhere] {
        if (on_shop(*h))
            h->modals()._close_modal();
        else
            elsewhere(*h);
    });
}

// The hall is rebuilt whether the attempt worked, failed or was refused, so levels and spares on
// screen match the game again. The rebuild stays last because `id` refers to the string held by
// the pressed button's own callback.
void enhance(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict result = game->part<ProposedEconomy>().relic_enhance(*game, id);
    const bool ok = json::flag(result, "ok");
    // Two flags give three outcomes: without `ok` the attempt was refused, with `ok` but no
    // `success` it was made and failed, and with both it raised the relic.
    host.feedback().play_ui_cue(!ok ? "error" : json::flag(result, "success") ? "upgrade" : "upgrade_fail");
    host.feedback()._toast_message(json::text(result, "message"));
    host.session()._update_hud();
    show_relic_hall(host);
}

// Builds on the generic list card and then looks up its parts by name: extra lines go into RowText
// and the button into RowLine. If either part is not found, that addition is left out and the card
// still shows.
void relic_card(ScreenHost &host, VBoxContainer &box, const GameState &game, const RelicRow &r) {
    wk::CardSpec card;
    card.name = "RelicHall_" + r.id;
    card.compact = true;
    const std::string icon = relic_icon(host, game, r.id);
    card.icon = icon;
    card.title = r.name;
    card.icon_badge = fill("Lv. %d", {r.level});
    card.subtitle = fill("%s · Copies %d", {r.effect, r.copies});
    card.keep_subtitle = true;
    // A relic never raised is shown muted.
    card.state.assign(r.level > 0 ? "" : "done");
    PanelContainer *shown = wk::list_card(host, box, card);
    shown->tooltip = r.name;
    auto *text = dynamic_cast<VBoxContainer *>(shown->find("RowText"));
    if (text) {
        // The next value appears only where another level is possible for an owned relic, though
        // it does not wait for a spare copy.
        if (r.owned() && !r.maxed() && !r.next.empty()) {
            auto *next = text->make_child<HBoxContainer>("RelicNextRow");
            next->set_mouse_filter(MouseFilter::Ignore);
            wk::value_cells(*next, "", r.next, ui_kit::FONT_SMALL);
            // The value cell was just added at the end of the row, so the last child is the one to
            // name.
            if (Node *cell = next->children().empty() ? nullptr : next->children().back())
                cell->set_name("RelicEffectNext");
        }
        std::string chance = fill(ui_kit::tr_text(host, "Success %s"), {wk::fmt_pct(r.success)});
        // A relic with cap 10 gets "Max Lv.10" after its success chance; an uncapped one shows the
        // chance alone.
        if (!r.uncapped)
            chance += "  ·  " + fill(ui_kit::tr_text(host, "Max Lv.%d"), {r.cap});
        auto line = ui_kit::plain_label(host, chance, ui_kit::FONT_SMALL, ui_kit::MUTED);
        line->set_name("RelicChance");
        text->add_child(std::move(line));
    }
    if (Node *row = shown->find("RowLine")) {
        ScreenHost *h = &host;
        // The id is copied because `r` is a temporary made in show_relic_hall's loop and is gone
        // long before the button can be pressed.
        const std::string id = r.id;
        // The price text reads "MAX" at the cap and otherwise counts the spares, so three spares
        // give "×3" and none gives "×0".
        auto button = wk::price_button(
            host, "LEVEL UP", wk::Icon(BAG_ICON), r.maxed() ? "MAX" : fill("×%d", {r.spares}),
            [h, id] { enhance(*h, id); }, r.can_level(), "RelicEnhance_" + r.id, !r.can_level(), ENHANCE_W,
            ENHANCE_H);
        button->tooltip = "Copies";
        static_cast<Control *>(row)->add_child(std::move(button));
    }
}

// Quotes first, then draws with the sequence taken from that quote. When the quote is refused it
// stands in as the result, so one check below covers both a refused quote and a failed draw, and
// either message reaches the player.
void relic_draw(ScreenHost &host, int64_t count) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict quote = game->relic_summon_preview(count);
    const Dict result =
        json::flag(quote, "ok") ? game->summon_relics(count, json::whole(quote, "sequence")) : quote;
    if (!json::flag(result, "ok")) {
        summon_reveal::refused(host, json::text(result, "message"));
        return;
    }
    host.session()._update_hud();
    _relic_results(host, result);
}

} // namespace

// Both lines can appear together, the lock reason first. An empty message adds nothing, which is
// how the hall opens normally.
void quote_notes(ScreenHost &host, VBoxContainer &box, const Dict &quote, const std::string &message) {
    if (json::flag(quote, "locked")) {
        auto why = wk::_row_label(host, json::text(quote, "message"), ui_kit::FONT_BODY, ui_kit::MUTED);
        why->set_name("EconomyUnlockReason");
        box.add_child(std::move(why));
    }
    if (!message.empty()) {
        auto error = wk::_row_label(host, message, ui_kit::FONT_BODY, ui_kit::RED);
        error->set_name("EconomySummonError");
        box.add_child(std::move(error));
    }
}

void show_relic_hall(ScreenHost &host) {
    show_relic_hall(host, "");
}

void show_relic_hall(ScreenHost &host, const std::string &message) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    VBoxContainer *box = wk::window(host, RELIC_HALL_TITLE, RELIC_HALL);
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    // One quote for a single draw supplies the wallet, the currency label, the lock and the
    // catalog, so all parts of the hall describe the same moment.
    const Dict quote = game->relic_summon_preview(1);
    ScreenHost *h = &host;

    auto *top = box->make_child<HBoxContainer>("EconomyDiamondWalletRow");
    top->set_mouse_filter(MouseFilter::Ignore);
    top->add_theme_constant_override("separation", 8);
    top->add_child(wk::_art(wk::Icon(DIAMOND_ICON), wk::WALLET_ICON));
    auto wallet =
        ui_kit::plain_label(host, wk::fmt_num(json::num(quote, "wallet")), ui_kit::FONT_BODY, ui_kit::BONE);
    wallet->set_name("EconomyDiamondWallet");
    wallet->tooltip = json::text(quote, "currency_label");
    wallet->set_h_size_flags(SizeFlags{Place::Fill, true});
    top->add_child(std::move(wallet));
    quote_notes(host, *box, quote, message);
    // Catalog entries that are not objects are passed over.
    for (const Value &v : json::list(quote, "catalog"))
        if (v.is_object())
            relic_card(host, *box, *game, relic_row(v.get_object()));

    // Without an action bar the hall still shows its wallet and cards, just without the buttons
    // below.
    if (HBoxContainer *actions = wk::_page_actions(host)) {
        auto odds = widgets::small_button(
            host.kit(), "%", [h] { _relic_odds(*h); }, false, 80, 80);
        odds->set_name("RelicSummonOdds");
        // The label is a bare symbol and stays untranslated; the tooltip and the accessible name
        // carry the words.
        odds->set_auto_translate(AutoTranslate::Off);
        odds->tooltip = "Draw odds";
        odds->accessible_name = "Draw odds";
        actions->add_child(std::move(odds));
        auto legacy = widgets::small_button(
            host.kit(), LEGACY_TEXT, [h] { screen_registry::open(*h, "heros_legacy"); }, false, 230, 80);
        legacy->set_name(OPEN_LEGACY);
        actions->add_child(std::move(legacy));
        // The sealed shrine's entry shows once its window is in the screen table.
        if (const ScreenRegistry *registry = host.routes().screen_registry();
            registry && registry->find(SHRINE_ID)) {
            auto shrine = widgets::small_button(
                host.kit(), "", [h] { screen_registry::open(*h, SHRINE_ID); }, false, 80, 80);
            shrine->set_name("SealedShrineEntry");
            shrine->tooltip = "Hushed Reliquary";
            shrine->accessible_name = "Hushed Reliquary";
            auto *art = shrine->add(wk::_art(wk::Icon(SHRINE_ENTRY_ART), 60));
            art->set_anchors_and_offsets_preset(LayoutPreset::Center);
            actions->add_child(std::move(shrine));
        }
        auto summon = widgets::small_button(
            host.kit(), "SUMMON",
            [h] {
                // The hall is closed before the route changes, so it does not stay open over the
                // shop.
                h->modals()._close_modal();
                h->routes()._open_shop("summon", "relic");
            },
            true, 180, 80);
        summon->set_name("RelicOpenSummon");
        // A lock only adds its reason as a tooltip here; the button still leads to the shop.
        if (json::flag(quote, "locked"))
            summon->tooltip = json::text(quote, "message");
        actions->add_child(std::move(summon));
    }
    reward_readability::apply(*box);
}

void _relic_odds(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    VBoxContainer *box = wk::window(host, RELIC_ODDS_TITLE, RELIC_ODDS);
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    const Dict quote = game->relic_summon_preview(1);
    auto note = wk::_row_label(host, "No relic is favoured.", ui_kit::FONT_BODY, ui_kit::MUTED);
    note->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(note));
    // The quote holds a single percentage for every relic, so it is formatted once and repeated on
    // each row.
    const std::string chance = pct_text(json::num(quote, "identity_percent"));
    for (const Value &v : json::list(quote, "catalog")) {
        if (!v.is_object())
            continue;
        const RelicRow r = relic_row(v.get_object());
        auto *plate = box->add(wk::row_card());
        plate->set_name("RelicOdds_" + r.id);
        plate->set_custom_minimum_size({0, 0});
        plate->tooltip = r.name;
        auto *line = plate->make_child<HBoxContainer>("RelicOddsLine");
        line->set_mouse_filter(MouseFilter::Ignore);
        line->add_theme_constant_override("separation", 12);
        line->add_child(letter_plate::tile(host, relic_icon(host, *game, r.id), r.name, ODDS_ICON));
        VBoxContainer *text = wk::info_block(*line);
        text->set_h_size_flags(SizeFlags{Place::Fill, true});
        text->add_child(ui_kit::plain_label(host, r.name, ui_kit::FONT_BODY, ui_kit::GOLD));
        text->add_child(ui_kit::plain_label(host, r.effect, ui_kit::FONT_SMALL, ui_kit::MUTED));
        auto value = ui_kit::plain_label(host, chance, ui_kit::FONT_BODY, ui_kit::BONE);
        value->set_name("RelicOddsChance");
        line->add_child(std::move(value));
    }
    reward_readability::apply(*box);
    // The lambda picks the overload without a message and, capturing nothing, converts to the
    // function pointer that back_or_close takes.
    back_or_close(host, [](ScreenHost &h) { show_relic_hall(h); });
}

// `ids` decides the cards and their order, while `received` only supplies names. With ids a, a, b
// and received rows for a and b, three cards appear and both a cards share one name.
void _relic_results(ScreenHost &host, const Dict &result) {
    GameState *game = host.session().game();
    if (!game)
        return;
    Dict names;
    for (const Value &v : json::list(result, "received"))
        if (v.is_object())
            names[json::text(v.get_object(), "id")] = json::text(v.get_object(), "name");
    std::vector<summon_reveal::Row> rows;
    for (const Value &v : json::list(result, "ids")) {
        if (!v.is_string())
            continue;
        const std::string id(v.get_string());
        summon_reveal::Row row;
        row.texture = relic_icon(host, *game, id);
        // An id with no received row is shown as the id itself.
        row.name = json::text(names, id, id);
        row.rarity = "Rare";
        rows.push_back(std::move(row));
    }
    summon_reveal::Options options;
    options.named = true;
    options.skip = true;
    ScreenHost *h = &host;
    // These quotes are taken after the draw, so each price and disabled state already reflects
    // what was just spent.
    for (int64_t n : {int64_t(1), int64_t(11)}) {
        const Dict quote = game->relic_summon_preview(n);
        summon_reveal::RepeatEntry entry;
        entry.count = int(n);
        entry.cost = _short_num(json::num(quote, "cost"));
        entry.icon = DIAMOND_ICON;
        entry.disabled = !json::flag(quote, "ok");
        // `n` is captured by value because the loop variable is gone by the time the entry is
        // pressed. relic_draw then quotes again, so the price shown here is not what authorizes
        // the next draw.
        entry.call = [h, n] { relic_draw(*h, n); };
        options.repeat.push_back(std::move(entry));
    }
    // Confirming follows the same rule as back_or_close: on the shop page the reveal closes,
    // elsewhere the hall opens again.
    options.on_confirm = [h] {
        if (on_shop(*h))
            h->modals()._close_modal();
        else
            show_relic_hall(*h);
    };
    summon_reveal::open_readable(host, rows, options);
}

} // namespace economy_summon_panel
