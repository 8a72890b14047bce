// The Arms sub-tab: the blades, talismans and skill card summon cards, each with its odds button,
// favour button, draw buttons and (for gear) the summon level; and the draw buttons the relic summon
// shares. A draw presents the quote it was built from, so a state that moved on is refused unspent.

#include "base/ascii_case.h"
#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/shop/economy_summon_panel.h"
#include "screens/shop/shop_packs.h"
#include "screens/skills/skill_summons_ui.h"
#include "shell/pages/shop_page.h"
#include "shell/pages/shop_page_parts.h"
#include "shop/ad_summons.h"
#include "skills/skill_progression.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/summon_reveal.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace shop_page {

namespace {

constexpr float CARD_ICON = 96;
constexpr float ODDS_SIDE = 48;
constexpr std::string_view SKILL_PLACEMENT = "shop_skill";

// Borrowed pointers into a card the node tree already owns, so they are good only while that card
// stays in the tree. Callers put the favour button into `head`, and the draw buttons and level bar
// into `col`.
struct CardParts {
    PanelContainer *card = nullptr;
    HBoxContainer *head = nullptr;
    VBoxContainer *col = nullptr;
};

// A summon card: the odds button and title over the card picture and the action column.
CardParts _card(ScreenHost &host, Control &parent, const std::string &title, std::string_view icon_key,
                const std::string &name, std::function<void()> odds) {
    VBoxContainer *inner = summon_card(parent, name, 6);
    // `summon_card` hands back the inner column, so the panel around it is recovered through the
    // parent link. This relies on the column being a direct child of the panel.
    auto *card = dynamic_cast<PanelContainer *>(inner->parent());
    auto *head = inner->make_child<HBoxContainer>("ShopCardHead");
    head->add_theme_constant_override("separation", 8);
    // An empty `odds` function leaves the button out, and the title then starts the head row.
    if (odds)
        head->add(odds_button(host, icon_key, std::move(odds)));
    auto heading = ui_kit::label(host, title, 22, ui_kit::BONE);
    heading->set_name("ShopCardTitle");
    heading->set_h_size_flags(EXPAND_FILL);
    // `add` takes ownership and leaves `heading` empty, so the caption is fitted through the
    // returned pointer once the label sits in its row.
    Label *shown = head->add(std::move(heading));
    ui_kit::fit_caption(*shown);
    auto *body = inner->make_child<HBoxContainer>("ShopCardBody");
    body->add_theme_constant_override("separation", 10);
    body->add(
        window_kit::icon_tile(host, window_kit::Icon(card_icon(icon_key)), window_kit::TILE_RIM, CARD_ICON));
    auto *col = body->make_child<VBoxContainer>("ShopCardActions");
    col->set_h_size_flags(EXPAND_FILL);
    col->set_alignment(BoxAlign::Center);
    col->add_theme_constant_override("separation", 6);
    return {card, head, col};
}

// Shows `have` out of `need` beside the level. A `need` of 0 or less means there is no further
// level: the caption becomes "MAX" and the bar is drawn as 1 of 1, which is full. With `have` 30
// and `need` 50 the bar stands at 30 of 50.
void _level_bar(ScreenHost &host, Control &parent, int64_t level, int64_t have, int64_t need) {
    auto *row = parent.make_child<HBoxContainer>("ShopLevelBar");
    row->add_theme_constant_override("separation", 8);
    auto lv = _text(host, fill("Lv.%d", {level}), 18, ui_kit::GOLD);
    lv->set_name("ShopLevel");
    lv->set_custom_minimum_size({56, 0});
    lv->tooltip = fill("Draw Lv.%d", {level});
    lv->set_mouse_filter(MouseFilter::Pass);
    row->add(std::move(lv));
    const std::string caption =
        need > 0 ? fill("%s / %s", {BigNumber::short_text(double(have)), BigNumber::short_text(double(need))})
                 : std::string("MAX");
    auto bar = window_kit::value_bar(host, double(need > 0 ? have : 1), double(std::max<int64_t>(1, need)),
                                     window_kit::BAR_FILL, caption);
    bar->set_h_size_flags(EXPAND_FILL);
    bar->set_custom_minimum_size({0, 28});
    row->add(std::move(bar));
}

// Picks the odds window by card key; a key that is neither "accessory" nor "skill" gets the
// blades' window. When the registry reports that nothing opened, the player sees a toast instead
// of a dead button.
void open_odds(ScreenHost &host, std::string_view key) {
    const char *window = key == "accessory" ? "talisman_odds"
                         : key == "skill"   ? "skill_card_odds"
                                            : "weapon_odds";
    if (screen_registry::open(host, window))
        return;
    host.feedback()._toast_message(std::string(NOT_AVAILABLE));
}

// Spends a gear quote. The free first draw is tested before the category because it has its own
// call, which takes neither a count nor a sequence. For paid draws, any category other than
// "weapon" goes to the talismans, which is how the "accessory" key arrives there.
void _commit_gear(ScreenHost &host, const Quote &quote, const std::string &category) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const int64_t sequence = json::whole(quote.raw, "sequence");
    const Dict r = quote.free_first       ? game->summon_free_first_weapon()
                   : category == "weapon" ? game->summon_collection_weapons(quote.count, sequence)
                                          : game->summon_collection_talismans(quote.count, sequence);
    // The gear reveal offers the repeats and leads back here.
    drawn(host, r, [category](ScreenHost &h, const Dict &got) {
        economy_summon_panel::_gear_results(h, got, category);
    });
}

// The skill counterpart of `_commit_gear`: its quote is tied to the state by "revision" where gear
// uses "sequence". The draw itself runs while the arguments of `drawn` are evaluated, so `drawn`
// only handles the outcome. Entries of "ids" that are not strings are skipped.
void commit_skill(ScreenHost &host, const Quote &quote) {
    GameState *game = host.session().game();
    if (!game)
        return;
    drawn(host, game->summon_skill_cards(quote.count, json::whole(quote.raw, "revision")),
          [](ScreenHost &h, const Dict &got) {
              std::vector<std::string> ids;
              for (const Value &v : json::list(got, "ids"))
                  if (v.is_string())
                      ids.emplace_back(v.get_string());
              skill_summons_ui::show_results(h, ids);
          });
}

// Builds one gear card from two quotes taken now, for 1 and 11 draws. The button handlers run
// later, so they hold the host by pointer and the key by value; the host has to outlive the page.
void gear_card(ScreenHost &host, VBoxContainer &column, const std::string &key, const std::string &title) {
    GameState *game = host.session().game();
    if (!game)
        return;
    ScreenHost *h = &host;
    CardParts parts = _card(host, column, title, key, "ShopSummon_" + key, [h, key] { open_odds(*h, key); });
    const bool blades = key == "weapon";
    Quote one = read_quote(blades ? game->collection_summon_preview(1) : game->talisman_summon_preview(1), 1);
    const Quote eleven =
        read_quote(blades ? game->collection_summon_preview(11) : game->talisman_summon_preview(11), 11);
    // The level figures come from the raw single-draw quote, so the free draw's changes below
    // don't touch the level bar.
    const int64_t level = json::whole(one.raw, "level", 1);
    const int64_t draws = json::whole(one.raw, "draws");
    const int64_t next = json::whole(one.raw, "next_level_draws");
    // Turns the single blade draw into the free one; the draw of 11 keeps its price. A locked
    // quote is left alone, so `_draw_row` can still show its lock reason. `ok` must be set as well
    // as `free_first`, since a press on a quote that is not ok is refused. Clearing the message
    // also empties the button's tooltip.
    if (blades && game->free_first_weapon_available() && !one.locked) {
        one.ok = true;
        one.free_first = true;
        one.cost = 0;
        one.count = 1;
        one.currency_label = "Diamonds";
        one.message.clear();
        one.reason.clear();
    }
    _ad_button(
        host, *parts.head, ad_summons::GEAR_PER_WATCH, ad_summons::gear_wait(*game, key),
        ad_summons::gear_left(*game, key), [h, key] { _ad_popup(*h, key); }, "ShopAd_" + key);
    _draw_row(
        host, *parts.col, {one, eleven}, [h, key](const Quote &q) { _commit_gear(*h, q, key); },
        "ShopDraw_" + key + "_");
    _level_bar(host, *parts.col, level, draws, next);
}

// Same layout as a gear card but without a level bar, and the favour button is given a wait of 0.
// Its advert draws cards directly, where gear opens the `_ad_popup` window.
void skill_card(ScreenHost &host, VBoxContainer &column) {
    GameState *game = host.session().game();
    if (!game)
        return;
    ScreenHost *h = &host;
    CardParts parts =
        _card(host, column, "Skill Cards", "skill", "ShopSummon_skill", [h] { open_odds(*h, "skill"); });
    // Read when the card is built and copied into the advert's handler, so the advert draw
    // presents the same kind of revision check as a paid one.
    const int64_t revision = json::whole(game->skill_summon_quote(1), "revision");
    _ad_button(
        host, *parts.head, skill_progression::ADVERT_CARDS, 0, ad_summons::skill_left(*game),
        [h, revision] {
            // The game state comes in as a parameter at each step; the `game` pointer of the
            // enclosing function is not captured, because an advert ends long after this call has
            // returned.
            favour_advert(*h, SKILL_PLACEMENT, [revision](GameState &game) {
                return ad_summons::skill(game, [revision](GameState &g) {
                    return skill_progression::summon(g, skill_progression::ADVERT_CARDS, revision, true);
                });
            });
        },
        "ShopAd_skill");
    _draw_row(
        host, *parts.col,
        {read_quote(game->skill_summon_quote(1), 1), read_quote(game->skill_summon_quote(11), 11)},
        [h](const Quote &q) { commit_skill(*h, q); }, "ShopDraw_skill_");
}

// Ignores case, so both a currency id such as "skill_ticket" and a label such as "Skill Tickets"
// match.
bool has_ticket(std::string_view text) {
    return ascii_case::lower(text).find("ticket") != std::string::npos;
}

} // namespace

// Returns the column that content goes into, not the card itself; `_card` reaches the card through
// the column's parent, so keep the column directly inside the panel.
VBoxContainer *summon_card(Control &parent, const std::string &name, int gap) {
    auto made = window_kit::row_card();
    made->set_name(name);
    made->set_custom_minimum_size({0, 0});
    PanelContainer *card = parent.add(std::move(made));
    auto *inner = card->make_child<VBoxContainer>("ShopCardInner");
    inner->add_theme_constant_override("separation", gap);
    return inner;
}

std::unique_ptr<Button> odds_button(ScreenHost &host, std::string_view key, std::function<void()> open) {
    auto button = widgets::small_button(host.kit(), "%", std::move(open), false, ODDS_SIDE, ODDS_SIDE);
    button->set_name("ShopOdds_" + std::string(key));
    button->tooltip = "Draw odds";
    return button;
}

// Flattens a quote from the game into the fields the buttons need. `count` is the number asked for
// and is used only when the quote carries none. The whole dictionary is kept in `raw` because the
// commits later read "sequence" or "revision" from it. A missing currency stays empty while its
// label falls back to "Diamonds"; `refuse_draw` counts on that pairing.
Quote read_quote(const Dict &raw, int64_t count) {
    Quote q;
    q.raw = raw;
    q.ok = json::flag(raw, "ok");
    q.locked = json::flag(raw, "locked");
    q.free_first = json::flag(raw, "free_first");
    q.count = json::whole(raw, "count", count);
    q.cost = json::whole(raw, "cost");
    q.currency = json::text(raw, "currency");
    q.currency_label = json::text(raw, "currency_label", "Diamonds");
    q.message = json::text(raw, "message");
    q.reason = json::text(raw, "reason");
    return q;
}

// The currency id decides when there is one, and the label only when it is empty. A quote with
// neither ends up with the "Diamonds" label and so the diamond icon.
std::string _cost_icon(const Quote &quote) {
    return has_ticket(quote.currency.empty() ? quote.currency_label : quote.currency)
               ? std::string(TICKET_ICON)
               : std::string(DIAMOND_ICON);
}

// The accessible name of a draw button, needed because its visible text is built from separate
// nodes inside the button. The cost is shortened here, whereas the refusal toast prints it in
// full.
std::string draw_name(const Quote &quote) {
    if (quote.free_first)
        return "Draw ×1, Free";
    return fill("Draw ×%d, %s %s",
                {quote.count, BigNumber::short_text(double(quote.cost)), quote.currency_label});
}

// Explains a press on a quote that is not ok. Only a shortage of diamonds, which includes an empty
// currency, is offered to `need_diamonds`; if that returns true it has dealt with the press and no
// toast follows. A shortage of tickets or any other reason shows the quote's own message.
void refuse_draw(ScreenHost &host, const Quote &quote) {
    host.feedback().play_ui_cue("error");
    if (quote.reason == "funds" && (quote.currency.empty() || quote.currency == "diamond")) {
        if (shop_packs::need_diamonds(host))
            return;
        host.feedback()._toast_message(fill(REQUIRES_DIAMONDS, {quote.cost}));
        return;
    }
    host.feedback()._toast_message(quote.message.empty() ? std::string(NOT_AVAILABLE) : quote.message);
}

void _draw_row(ScreenHost &host, Control &parent, const std::vector<Quote> &quotes,
               std::function<void(const Quote &)> commit, const std::string &prefix, bool stacked) {
    // The first locked quote with a message replaces the entire row by that message, even if other
    // quotes could be drawn. A locked quote without a message still gets a button, so the row
    // never ends up as an empty label.
    for (const Quote &q : quotes)
        if (q.locked && !q.message.empty()) {
            auto reason = ui_kit::label(host, q.message, 18, ui_kit::MUTED, 0);
            reason->set_name(prefix + "LockReason");
            reason->set_autowrap(TextWrap::Word);
            reason->set_horizontal_alignment(TextAlign::Center);
            reason->set_custom_minimum_size({160, 0});
            reason->set_h_size_flags(EXPAND_FILL);
            parent.add(std::move(reason));
            return;
        }
    std::unique_ptr<BoxContainer> row;
    if (stacked)
        row = std::make_unique<VBoxContainer>("ShopDrawRow");
    else
        row = std::make_unique<HBoxContainer>("ShopDrawRow");
    row->add_theme_constant_override("separation", stacked ? 16 : 8);
    row->set_alignment(BoxAlign::Center);
    row->set_h_size_flags(EXPAND_FILL);
    BoxContainer *placed_row = parent.add(std::move(row));
    ScreenHost *h = &host;
    for (const Quote &q : quotes) {
        // The handler outlives `quotes`, which callers pass as a temporary list, so it keeps its
        // own copy of the quote and of `commit`. The price shown and the quote presented on a
        // press are therefore the same.
        const Quote copy = q;
        auto button = _plain_button(
            host, prefix + std::to_string(q.count),
            [h, copy, commit] {
                if (copy.ok)
                    commit(copy);
                else
                    refuse_draw(*h, copy);
            },
            q.ok ? "ember" : "iron", stacked ? 96 : 56);
        button->set_custom_minimum_size(stacked ? Vec2{260, 96} : Vec2{120, 56});
        if (!stacked)
            button->set_h_size_flags(EXPAND_FILL);
        else
            button->set_h_size_flags(SizeFlags{Place::Center, false});
        button->tooltip = q.message;
        button->set_meta("accessible_name", Value(draw_name(q)));
        if (!q.ok)
            set_blocked(*button, q.message);
        auto face = std::make_unique<VBoxContainer>("ShopDrawFace");
        face->add_theme_constant_override("separation", 0);
        auto title = _text(host, fill("Draw ×%d", {q.count}), stacked ? 24 : 22, q.ok ? WHITE : BLOCKED_TEXT);
        title->set_name("ShopDrawTitle");
        title->set_horizontal_alignment(TextAlign::Center);
        face->add(std::move(title));
        auto price = std::make_unique<HBoxContainer>("ShopDrawPrice");
        price->add_theme_constant_override("separation", 4);
        price->set_alignment(BoxAlign::Center);
        if (q.free_first) {
            auto free = _text(host, "Free", stacked ? 24 : 20, ui_kit::GOLD);
            free->set_name("ShopDrawCost");
            price->add(std::move(free));
        } else {
            // When no icon comes back, the cost stands alone.
            if (auto icon = _icon(host, _cost_icon(q), stacked ? 30 : 22))
                price->add(std::move(icon));
            auto cost = _text(host, BigNumber::short_text(double(q.cost)), stacked ? 24 : 20, WHITE);
            cost->set_name("ShopDrawCost");
            cost->set_auto_translate(AutoTranslate::Off);
            price->add(std::move(cost));
        }
        face->add(std::move(price));
        // The button is placed first and the face put in through the returned pointer, as `button`
        // is empty after the move.
        Button *placed = placed_row->add(std::move(button));
        _inside(*placed, std::move(face));
        if (q.free_first)
            ui_kit::red_dot(*placed);
    }
}

// The keys matter beyond naming: they select the odds window, the preview and the draw call, and
// travel on to the favour popup.
void _equipment(ScreenHost &host, VBoxContainer &column) {
    gear_card(host, column, "weapon", "Blades · ATK");
    gear_card(host, column, "accessory", "Talismans · HP");
    skill_card(host, column);
}

// Shared ending of a draw. A failed result only shows its message; the page is not rebuilt and
// keeps its old quotes. On success the HUD is updated, then the reveal opens, and the rebuild
// comes last so that the cards take fresh quotes for the next draw.
void drawn(ScreenHost &host, const Dict &result, const Reveal &reveal) {
    if (!json::flag(result, "ok")) {
        host.feedback()._toast_message(json::text(result, "message", std::string(NOT_AVAILABLE)));
        return;
    }
    host.session()._update_hud();
    if (reveal)
        reveal(host, result);
    else
        open_results(host, result);
    rebuild(host);
}

// The plain reveal, used when `drawn` gets an empty `reveal`. It reads both shapes a result may
// have: "received" objects with rarity and texture, and bare "ids", whose rows carry nothing but
// the id as a name. If neither yields a row, no window opens.
void open_results(ScreenHost &host, const Dict &result) {
    std::vector<summon_reveal::Row> rows;
    for (const Value &v : json::list(result, "received")) {
        if (!v.is_object())
            continue;
        const Dict &got = v.get_object();
        summon_reveal::Row row;
        row.rarity = json::text(got, "rarity", "Common");
        row.name = json::text(got, "name", json::text(got, "id"));
        row.texture = json::text(got, "texture");
        // One row is shown per copy, held between 1 and 99: a "received" of 3 gives three equal
        // rows, 0 still gives one, and 250 gives 99. The cap bounds the window's size and not what
        // was granted.
        const int64_t copies = std::clamp<int64_t>(json::whole(got, "received", 1), 1, 99);
        for (int64_t i = 0; i < copies; ++i)
            rows.push_back(row);
    }
    for (const Value &v : json::list(result, "ids"))
        if (v.is_string()) {
            summon_reveal::Row row;
            row.name = std::string(v.get_string());
            rows.push_back(row);
        }
    if (rows.empty())
        return;
    summon_reveal::open(host, rows, summon_reveal::Options{});
}

} // namespace shop_page
