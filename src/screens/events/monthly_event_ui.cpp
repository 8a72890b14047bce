/*
 * Builds the monthly event window and carries out the taps made in it. show() advances the event,
 * saves when that changed something, settles which tab may be open and then builds that one page
 * from the current game state. The tab is kept on the host, so a handler that wants another page
 * stores it first and calls show() afterwards. Claims and shop purchases run the event rules,
 * rebuild the window through show() whether or not they succeeded, and on success open the reveal
 * last, over the new window. Pack offers go through the host's store and then rebuild the window
 * in the same way.
 */
#include "screens/events/monthly_event_ui.h"

#include "screens/events/monthly_event_ui_pass.h"

#include "base/big_number.h"
#include "base/format.h"
#include "cloud/reset_clock.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "events/monthly_event.h"
#include "game/game_state.h"
#include "screens/shop/shop_packs.h"
#include "shop/offers.h"
#include "ui/claim_reveal.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/kept_tab.h"
#include "ui/offer_fx.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace monthly_event_ui {

namespace {

namespace wk = window_kit;
namespace me = monthly_event;

// The key the open tab is kept under on the host; tab() and set_tab() have to share it, or a tap
// on a tab would be lost at the next build.
constexpr const char *EVENT_TAB_META = "monthly_event_tab";
constexpr const char *QUEST_SCROLL = "assets/presentation/icons/quest_scroll.png";
constexpr const char *DIAMOND = "assets/presentation/ui/icons_px/currency_diamond.png";
constexpr const char *SHOP_GLYPH = "assets/presentation/ui/icons_px/glyph_shop.png";
constexpr Color PACK_THEME = Color::bytes(0x8c, 0x7c, 0xd8);
// The art's height on the stage at scale 1 (the largest scale, 1.7, fills the stage), and the value
// sticker's side.
constexpr float PACK_ART_H = 64;
constexpr float PACK_STICKER = 64;

// Goes through double, so whole numbers are exact up to 2^53.
std::string event_short(int64_t n) {
    return BigNumber::short_text(double(n));
}

// The picture comes from the event's document, not from a constant, so the currency icon follows
// the event that is running.
std::string event_wax_icon(const GameState &game) {
    return me::doc(game).currency_icon;
}

wk::Reward event_wax(const GameState &game, int64_t amount) {
    return wk::Reward{wk::Icon(event_wax_icon(game)), event_short(amount)};
}

// Tells whether a picture is there before room is made for it. An empty path or a missing pack
// service counts as not there, and event_frame then leaves the banner out instead of showing an
// empty strip.
bool event_packaged(const GameState &game, const std::string &path) {
    FileSystem *pack = game.services().pack;
    return !path.empty() && pack && pack->exists(path);
}

// The returned function holds a reference to `near`, so it may be used only while that control
// lives. Here it is passed straight into the clock text and not stored.
reset_clock::Translate event_words(const Control &near) {
    return [&near](std::string_view text) { return ui_kit::tr_text(near, text); };
}

// The frame every page shares: banner, wallet and help, the clock line and the tabs.
void event_frame(ScreenHost &host, VBoxContainer &box, GameState &game, const std::string &current) {
    const me::Document &d = me::doc(game);
    if (event_packaged(game, d.banner)) {
        auto banner = std::make_unique<TextureRect>("EventBanner");
        banner->set_texture(wk::_tex(host, wk::Icon(d.banner)));
        banner->set_stretch_mode(StretchMode::KeepAspectCovered);
        banner->set_ignore_texture_size(true);
        banner->set_h_size_flags(EXPAND_FILL);
        banner->set_custom_minimum_size({0, BANNER_H});
        box.add(std::move(banner));
    }
    wk::header_wallet(host, wk::Icon(event_wax_icon(game)), double(me::wallet(game.state())), "Moon Wax",
                      "EventWallet");
    const wk::Icon wax(event_wax_icon(game));
    wk::help_note(host, box, HELP,
                  {wax, wk::Icon(QUEST_SCROLL), wax, wax, wk::Icon(SHOP_GLYPH), wk::Icon(DIAMOND)});

    const bool open = me::phase(game) == "open";
    const std::string clock = reset_clock::span(me::seconds_left(game), event_words(box));
    const std::string left = fill(ui_kit::tr_text(box, open ? "Ends in %s" : "Shop closes in %s"), {clock});
    // The pass is full at the points of one step times the number of tiers. Earned points are
    // capped there for display: with a full track of 500 and 620 earned, both sides show 500.
    const int64_t full = me::step(d) * me::TIERS;
    const std::string right =
        fill(ui_kit::tr_text(box, "Pass %s / %s"),
             {event_short(std::min(me::earned(game.state()), full)), event_short(full)});
    VBoxContainer *head = wk::section_header(box, left, right);
    head->set_name("EventHead");

    std::vector<std::string> labels, names;
    std::vector<bool> dots, locked;
    bool tasks_dot = false;
    // Once the tasks have closed their rows are not asked at all, so the locked tab cannot carry a
    // dot for a reward left behind.
    if (open) {
        for (const me::Row &row : me::mission_rows(game))
            tasks_dot = tasks_dot || row.ready;
        tasks_dot = tasks_dot || me::all_row(game).ready;
    }
    for (size_t i = 0; i < TABS.size(); ++i) {
        labels.emplace_back(ui_kit::tr_text(box, TAB_LABELS[i]));
        names.emplace_back("EventTab_" + std::string(TABS[i]));
        // Dots go by position and locks by name: index 0 is taken as the tasks and index 1 as the
        // pass. Reordering TABS means changing this line too, or the dots land on the wrong tabs.
        dots.push_back(i == 0 ? tasks_dot : i == 1 ? me::pass_ready(game) : false);
        // The same two tabs that show() turns into the shop when the event is no longer open; keep
        // both places in step.
        locked.push_back(!open && (TABS[i] == "tasks" || TABS[i] == "packs"));
    }
    // The tab bar reports an index into `labels`, which was filled in the order of TABS, so it
    // maps straight back. The tab is stored before show(), because show() reads it to choose the
    // page.
    HBoxContainer *bar = wk::tab_bar(
        host, box, labels, kept_tab::index(TABS, current),
        [&host](int i) {
            set_tab(host, TABS[size_t(i)]);
            show(host);
        },
        names, dots, locked);
    if (bar)
        bar->set_custom_minimum_size({0, TAB_H});
}

// One task as a card: progress bar, claim button and, for some unfinished tasks, a tap that leads
// to the shop. It serves both the single tasks and the bonus row, which have the same shape.
void event_task_card(ScreenHost &host, VBoxContainer &box, GameState &game, const me::Row &row) {
    const bool minutes = row.id == "play";
    // The "play" task counts seconds but is shown in minutes, rounded down: a need of 1800 reads
    // 30, and 1799 seconds played read 29, so the bar does not look full before the task is.
    const int64_t shown_need = minutes ? row.need / 60 : row.need;
    const std::string translated = ui_kit::tr_text(box, row.label);
    wk::CardSpec spec{"EventTask_" + row.id, true, row.claimed ? "done" : row.ready ? "ready" : ""};
    spec.icon = wk::Icon(QUEST_SCROLL);
    // The placeholder is looked for in the translated text, since that is the text to be filled; a
    // label without one is used as it stands.
    spec.title =
        translated.find("%s") == std::string::npos ? translated : fill(translated, {event_short(shown_need)});
    // The target is held at 1 or more, so a need that rounds down to 0 minutes does not give the
    // bar a zero range.
    spec.progress = std::make_pair(double(minutes ? row.value / 60 : row.value),
                                   double(std::max<int64_t>(1, shown_need)));
    spec.bar_text =
        fill("%s / %s", {event_short(minutes ? row.value / 60 : row.value), event_short(shown_need)});
    // Claimed is tested before ready, here and in the card's state above, so a row with both flags
    // set counts as done and offers no second claim.
    wk::ActionSpec action{row.claimed ? "claimed"
                          : row.ready ? "claim"
                                      : "pending",
                          "EventTaskClaim_" + row.id};
    // A claimed row carries no price tag of wax; the others show what the task pays, even before
    // it can be claimed.
    if (!row.claimed)
        action.reward = event_wax(game, row.reward);
    action.width = TASK_ACTION_W;
    // The callback outlives this build while `row` belongs to a list local to event_tasks, so the
    // id is copied.
    const std::string id = row.id;
    action.call = [&host, id] { _claim_tasks(host, id); };
    spec.action = std::move(action);
    PanelContainer *card = wk::list_card(host, box, spec);
    // The title has already been translated and filled; automatic translation would look the
    // finished sentence up as a key again.
    if (auto *title = dynamic_cast<Label *>(card->find("RowTitle")))
        title->set_auto_translate(AutoTranslate::Off);
    // Only a task still being worked on leads away. A ready card keeps its claim as the one thing
    // to tap, and a claimed one has nothing left to do.
    if (!row.ready && !row.claimed && go_shop(row.id)) {
        card->tooltip = ui_kit::tr_text(*card, "GO");
        wk::tap_only(*card, [&host] {
            host.modals()._close_modal();
            host.routes()._navigate(PAGE_SHOP);
        });
    }
}

// The task page: a "Claim all" row when something is ready, the bonus card, the single tasks, and
// the time until the daily reset.
void event_tasks(ScreenHost &host, VBoxContainer &box, GameState &game) {
    const std::vector<me::Row> rows = me::mission_rows(game);
    const me::Row bonus = me::all_row(game);
    // The bonus row counts as well, so the button also appears when every single task is claimed
    // and only the bonus is waiting.
    const bool any =
        bonus.ready || std::any_of(rows.begin(), rows.end(), [](const me::Row &r) { return r.ready; });
    if (any) {
        auto line = std::make_unique<HBoxContainer>("EventClaimAllRow");
        line->set_alignment(BoxAlign::Center);
        line->set_mouse_filter(MouseFilter::Ignore);
        auto button = widgets::small_button(
            host.kit(), "Claim all", [&host] { _claim_tasks(host, ""); }, true, CLAIM_ALL_W, CLAIM_ALL_H);
        button->set_name("EventClaimAll");
        line->add(std::move(button));
        box.add(std::move(line));
    }
    auto list = std::make_unique<VBoxContainer>("EventTasks");
    list->add_theme_constant_override("separation", wk::LIST_GAP);
    VBoxContainer &tasks = *box.add(std::move(list));
    event_task_card(host, tasks, game, bonus);
    for (const me::Row &row : rows)
        event_task_card(host, tasks, game, row);
    // The time left in the current day, from the remainder of the event clock. With a day of 86400
    // seconds, 80000 seconds into it leave 6400; exactly on the boundary the result is a full day,
    // not zero.
    const int64_t to_day = me::DAY_SECONDS - me::now(game) % me::DAY_SECONDS;
    auto reset = wk::_row_label(
        host, fill(ui_kit::tr_text(box, "Resets in %s"), {reset_clock::span(to_day, event_words(box))}),
        ui_kit::FONT_SMALL, ui_kit::MUTED);
    reset->set_name("EventTaskReset");
    reset->set_auto_translate(AutoTranslate::Off);
    box.add(std::move(reset));
}

void event_take_offer(ScreenHost &host, const std::string &id);

// The exchange page: one card for each shop row of the event's document, priced in the event
// currency. The button states are only a picture of the wallet at build time; the purchase itself
// is decided by the rules in _buy().
void event_shop(ScreenHost &host, VBoxContainer &box, GameState &game) {
    auto list = std::make_unique<VBoxContainer>("EventShopRows");
    list->add_theme_constant_override("separation", wk::LIST_GAP);
    VBoxContainer &rows = *box.add(std::move(list));
    const int64_t held = me::wallet(game.state());
    for (const me::ShopRow &row : me::doc(game).shop) {
        const int64_t left = me::left(game.state(), row);
        // A limit of 0 or less means unlimited: such a row does not sell out, and the "left" line
        // below is left off.
        const bool sold_out = row.limit > 0 && left == 0;
        wk::CardSpec spec{"EventShop_" + row.id, true, sold_out ? "done" : ""};
        spec.icon = wk::Icon(offers::reward_icon(&game, row.reward));
        spec.icon_badge = event_short(json::whole(row.reward, "amount"));
        spec.icon_reward = row.reward;
        spec.title = ui_kit::tr_text(box, offers::reward_name(row.reward));
        if (row.limit > 0) {
            spec.subtitle = fill(ui_kit::tr_text(box, "%d left"), {left});
            spec.sub_name = "EventShopLeft";
        }
        const std::string id = row.id;
        if (row.batch > 1 && !sold_out) {
            // The button lights up from two units on, because one unit is what the buy button
            // beside it does. At a price of 40, a wallet of 130 gives 3 and lights it; a wallet of
            // 79 gives 1 and leaves it pending.
            wk::ActionSpec all{all_units(held, row.price, row.batch) > 1 ? "claim" : "pending",
                               "EventShopAll_" + row.id};
            all.text = "All";
            all.width = ALL_W;
            all.call = [&host, id] { _confirm_all(host, id); };
            spec.extra.push_back(std::move(all));
        }
        // Sold out wins over the wallet, so a rich player still sees the row closed. A row that is
        // too dear stays pending but keeps its price on show.
        wk::ActionSpec buy{sold_out            ? "claimed"
                           : held >= row.price ? "claim"
                                               : "pending",
                           "EventShopBuy_" + row.id};
        if (sold_out)
            buy.text = "Sold out";
        else
            buy.reward = event_wax(game, row.price);
        buy.width = BUY_W;
        buy.call = [&host, id] { _buy(host, id, 1); };
        spec.action = std::move(buy);
        wk::list_card(host, rows, spec);
    }
}

// Null while the node is outside a tree or the tree has no such service; the pack pictures then
// have to do without files.
ResourceCache *event_files(const Node &near) {
    return near.tree() ? near.tree()->service<ResourceCache>() : nullptr;
}

// The event packs on sale, cheapest first.
std::vector<const Dict *> event_pack_offers(const GameState &game) {
    // These are pointers into the offer list, not copies. They serve this build only; a callback
    // that runs later should carry the offer's id.
    std::vector<const Dict *> packs;
    for (const Value &entry : offers::all(game))
        if (const Dict *offer = entry.if_object();
            offer && json::text(*offer, "kind") == "event_pack" && offers::active(game, *offer))
            packs.push_back(offer);
    // The sort is stable, so packs of equal price keep the order they have in the offer list.
    std::stable_sort(packs.begin(), packs.end(), [](const Dict *a, const Dict *b) {
        return json::num(*a, "base_price_usd") < json::num(*b, "base_price_usd");
    });
    return packs;
}

// Has the signature the shop's price button wants for its handler and passes the tap on to
// _take_offer().
void event_take_offer(ScreenHost &host, const std::string &id) {
    _take_offer(host, id);
}

// The pack's picture on its stage: its own art, the shop's chest for event packs when that is missing.
TextureRef event_pack_picture(ResourceCache *files, const PackArt &art) {
    // The result may be empty when neither picture loads; the card then keeps an empty stage of
    // the same height, so the cards in a row still line up.
    if (TextureRef own = offer_fx::tex(files, art.art))
        return own;
    return files ? offer_fx::tex(files, shop_packs::chest(files->files(), "event_pack")) : TextureRef();
}

// The price button, dark: the row plate in every state, bone text with a black outline.
std::unique_ptr<Button> event_pack_price(ScreenHost &host, const Dict &offer) {
    auto button = shop_packs::price_button(host, offer, PACK_PRICE_W, PACK_PRICE_H, false, event_take_offer);
    // The shines are found by name and taken off where present. The shop's button may come without
    // them, so a missing one is no error.
    for (const char *part : {"OfferPriceShine", "OfferShine"})
        if (Node *shine = button->find_child(part))
            shine->queue_free();
    flow_chrome_kit::dress_row_button(*button);
    // Each state has its own colour key; one left out would fall back to the theme's colour when
    // the button is hovered, pressed, focused or disabled.
    for (std::string_view name :
         {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color", "font_disabled_color"})
        button->add_theme_color_override(name, ui_kit::BONE);
    button->add_theme_color_override("font_outline_color", BLACK);
    button->add_theme_constant_override("outline_size", 3);
    button->add_theme_font_size_override("font_size", 22);
    return button;
}

// One pack card, from top to bottom: title ribbon, picture stage with the value sticker, reward
// tiles, price and limit. `title_size` is the size shared by all the cards, and `wraps` is set for
// a title still too wide at that size.
void event_pack_card(ScreenHost &host, HBoxContainer &line, GameState &game, const Dict &offer,
                     const std::string &title, int title_size, bool wraps) {
    const std::string id = json::text(offer, "id");
    ResourceCache *files = event_files(host);
    const Color theme = PACK_THEME;
    auto card = std::make_unique<PanelContainer>("EventPack_" + id);
    card->set_custom_minimum_size({PACK_W, PACK_H});
    flow_chrome_kit::dress_row(*card);
    auto *body = card->make_child<VBoxContainer>("EventPackBody");
    body->set_alignment(BoxAlign::Center);
    body->add_theme_constant_override("separation", 6);
    body->set_mouse_filter(MouseFilter::Pass);

    auto ribbon = offer_fx::ribbon(host, files, title, theme, title_size);
    ribbon->set_name("EventPackRibbon");
    if (auto *label = dynamic_cast<Label *>(ribbon->find("OfferRibbonTitle"))) {
        label->set_auto_translate(AutoTranslate::Off);
        label->add_theme_font_size_override("font_size", title_size);
        if (wraps) {
            label->set_autowrap(TextWrap::Word);
            label->set_custom_minimum_size({PACK_TITLE_WRAP, 0});
            label->add_theme_constant_override("line_spacing", -4);
            // The ribbon's plate is read-only here and may be shared, so a copy is widened and set
            // as an override. The copy has to be of the concrete type, texture or flat, to keep
            // its look; a plate of another kind keeps its margins, and the title wraps inside it
            // as it is.
            const StyleBoxRef plate = ribbon->panel_style();
            std::shared_ptr<StyleBox> grown;
            if (auto tex = std::dynamic_pointer_cast<const StyleBoxTexture>(plate))
                grown = std::make_shared<StyleBoxTexture>(*tex);
            else if (auto flat = std::dynamic_pointer_cast<const StyleBoxFlat>(plate))
                grown = std::make_shared<StyleBoxFlat>(*flat);
            if (grown) {
                Sides m = grown->content_margins();
                m.top += PACK_RIBBON_GROW_TOP;
                m.bottom += PACK_RIBBON_GROW_BOTTOM;
                grown->set_content_margins(m);
                ribbon->add_theme_stylebox_override("panel", grown);
            }
        }
    }
    body->add(std::move(ribbon));

    const PackArt art = pack_art(id);
    // The card's width less its padding on both sides. The stage places its children by hand, so
    // the positions below are worked out from this width and not by a container.
    const float stage_w = PACK_W - 2 * flow_chrome_kit::ROW_PAD_X;
    auto *stage = body->make_child<Control>("EventPackStage");
    stage->set_custom_minimum_size({stage_w, PACK_STAGE_H});
    stage->set_mouse_filter(MouseFilter::Ignore);
    if (TextureRef picture = event_pack_picture(files, art)) {
        // The scale from the art table works on the base height: 1 gives 64, and 1.7 gives 108.8.
        const float h = PACK_ART_H * art.scale;
        auto hero = offer_fx::hero_art(files, std::move(picture), theme, h);
        hero->set_name("EventPackChest");
        if (!art.rays)
            if (Node *rays = hero->find_child("OfferRays"))
                hero->remove_child(rays);
        const Vec2 size = hero->custom_minimum_size();
        // Half of the spare room goes on each side: a picture 200 wide on a stage 300 wide starts
        // at 50. One larger than the stage gets a negative offset and hangs over evenly.
        hero->set_position({(stage_w - size.x) / 2, (PACK_STAGE_H - size.y) / 2});
        hero->set_size(size);
        stage->add(std::move(hero));
    }
    // An empty value text means there is nothing to boast of, and the sticker is left out.
    // Otherwise it sits flush in the stage's top right corner.
    if (const std::string value = shop_packs::value_text(game, offer); !value.empty()) {
        auto star = offer_fx::sticker(host, files, value, PACK_STICKER);
        star->set_name("EventPackValue");
        star->set_position({stage_w - PACK_STICKER, 0});
        stage->add(std::move(star));
    }

    auto *goods = body->make_child<HBoxContainer>("EventPackGoods");
    goods->set_alignment(BoxAlign::Center);
    goods->add_theme_constant_override("separation", 6);
    // Entries that are not objects are skipped, so a malformed reward costs its own tile and not
    // the card.
    for (const Value &entry : json::list(offer, "rewards"))
        if (const Dict *reward = entry.if_object()) {
            auto tile = shop_packs::reward_tile(host, *reward, PACK_TILE, theme);
            wk::inspectable(*tile, *reward, [&host] { show(host); });
            goods->add(std::move(tile));
        }

    auto *foot = body->make_child<HBoxContainer>("EventPackFoot");
    foot->set_alignment(BoxAlign::Center);
    foot->add_theme_constant_override("separation", 10);
    foot->add(event_pack_price(host, offer));
    auto limit =
        wk::_row_label(host, fill(ui_kit::tr_text(host, "Limit %d"), {offers::remaining(game, offer)}),
                       ui_kit::FONT_SMALL, ui_kit::MUTED);
    limit->set_name("EventPackLimit");
    limit->set_auto_translate(AutoTranslate::Off);
    foot->add(std::move(limit));
    line.add(std::move(card));
}

// The event packs, two to a row, their ribbon titles at one size.
void event_packs(ScreenHost &host, VBoxContainer &box, GameState &game) {
    const std::vector<const Dict *> packs = event_pack_offers(game);
    std::vector<std::string> titles;
    for (const Dict *offer : packs)
        titles.push_back(shop_packs::display_name(host, *offer));
    const FontRef font = ui_kit::label_font(box);
    // Titles are measured in upper case, which is usually wider than the text as written. Without
    // a font every width is 0, so the titles stay at the largest size and none wraps.
    const TitleWidth width = [&font](const std::string &title, int size) {
        return font ? font->string_width(upper_case(title), size) : 0.0f;
    };
    const int size = pack_title_size(titles, width);
    auto grid = std::make_unique<VBoxContainer>("EventPackGrid");
    grid->add_theme_constant_override("separation", int(PACK_GAP));
    VBoxContainer &cards = *box.add(std::move(grid));
    HBoxContainer *line = nullptr;
    for (size_t i = 0; i < packs.size(); ++i) {
        // Even indices open a new row: five packs give rows of 2, 2 and 1, the last one centred.
        // `line` is set at index 0, so it is valid for every card.
        if (i % 2 == 0) {
            line = cards.make_child<HBoxContainer>("EventPackRow");
            line->set_alignment(BoxAlign::Center);
            line->add_theme_constant_override("separation", int(PACK_GAP));
        }
        // `titles` was filled in the order of `packs`, so one index serves both. A title wider
        // than the limit even at the shared size is the case pack_title_size() gives up on, and it
        // wraps instead.
        event_pack_card(host, *line, game, *packs[i], titles[i], size, width(titles[i], size) > PACK_TITLE_W);
    }
}

} // namespace

std::string tab(const ScreenHost &host) {
    return kept_tab::get(host, EVENT_TAB_META, TABS);
}

void set_tab(ScreenHost &host, std::string_view t) {
    kept_tab::set(host, EVENT_TAB_META, TABS, t);
}

// An id outside the table gets an empty art path, which sends event_pack_picture() to the shop's
// chest. That fallback's `id` is a view of the argument, so the caller's string must outlive the
// result.
PackArt pack_art(std::string_view id) {
    for (const PackArt &art : PACK_ARTS)
        if (art.id == id)
            return art;
    return PackArt{id, ""};
}

// Steps down from the largest size one at a time until the widest title fits, so all ribbons share
// one size. It stops at the smallest size even if a title is still too wide, and with no titles it
// returns the largest.
int pack_title_size(const std::vector<std::string> &titles, const TitleWidth &width) {
    int size = PACK_TITLE_MAX;
    auto too_wide = [&] {
        return std::any_of(titles.begin(), titles.end(),
                           [&](const std::string &t) { return width(t, size) > PACK_TITLE_W; });
    };
    while (size > PACK_TITLE_MIN && too_wide())
        --size;
    return size;
}

// The tasks whose unfinished card opens the shop when tapped; other ids leave the card without a
// tap.
bool go_shop(std::string_view task) {
    return task == "gear" || task == "skill" || task == "ads";
}

// The units one "All" exchange covers: what the wallet can pay, at most one batch, at least 1. At
// price 40 and batch 10, a wallet of 130 gives 3, 1000 gives 10 (25 cut to the batch) and 0 gives
// 1. A result of 1 therefore does not mean that one can be paid. A price below 1 counts as 1,
// which avoids a division by zero.
int64_t all_units(int64_t wallet, int64_t price, int64_t batch) {
    return std::max<int64_t>(1, std::min<int64_t>(batch, wallet / std::max<int64_t>(1, price)));
}

// Opens the window or rebuilds it in place; the handlers below end up here after each change.
// Without a loaded game it does nothing.
void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    // The event is advanced before anything is read, so the phase, rows and wallet on the page
    // belong to the present moment. It is saved only when the tick changed something, as show()
    // runs after every tap.
    if (me::tick(*game))
        game->save_game();
    if (!me::visible(*game)) {
        host.feedback()._toast_message(std::string(me::ENDED));
        return;
    }
    std::string current = tab(host);
    // The kept tab may date from when the event was still open. The replacement is stored too, so
    // the tab bar and the next build agree with the page shown.
    if (me::phase(*game) != "open" && (current == "tasks" || current == "packs")) {
        current = "shop";
        set_tab(host, current);
    }
    if (current == "pass") {
        // A showcase of its own: no banner, wallet, help, clock line or tabs; leaving it goes back
        // to the tasks (the shop once the tasks have closed).
        VBoxContainer *box = wk::window(host, PASS_TITLE, NAME);
        if (!box)
            return;
        box->add_theme_constant_override("separation", wk::LIST_GAP);
        // Asks for the tasks without looking at the phase: show() itself turns that into the shop
        // once the tasks have closed.
        host.modals().set_modal_back([&host] {
            set_tab(host, "tasks");
            show(host);
        });
        // Nearly the screen's width, so the stage and the track keep their band.
        if (MarginContainer *frame = host.modals().modal_frame(); frame && host.modals().modal_panel()) {
            // The side margins are set first and then passed through frame_margins(), and the
            // panel takes what remains of the view: 1080 less 20 on each side gives 1040.
            Sides m = frame->margins();
            m.left = m.right = PASS_SIDE;
            m = wk::frame_margins(host, m);
            // A host that is not in a tree has no platform to ask, so its own size stands in for
            // the view.
            const Vec2 view = host.tree() ? host.tree()->platform().view_size() : host.size();
            host.modals().modal_panel()->set_custom_minimum_size({view.x - m.horizontal(), 0});
        }
        wk::pin_top(host, PASS_TOP);
        wk::lock_size(host);
        pass_page(host, *box, *game);
        flow_chrome_kit::dress_window(host);
        return;
    }
    VBoxContainer *box = wk::window(host, TITLE, NAME);
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    event_frame(host, *box, *game, current);
    wk::pin_top(host, EVENT_TOP);
    wk::lock_size(host);
    if (current == "tasks")
        event_tasks(host, *box, *game);
    else if (current == "shop")
        event_shop(host, *box, *game);
    else
        event_packs(host, *box, *game);
    // Dressing comes last, once the page's controls are in the window, just as on the pass page.
    flow_chrome_kit::dress_window(host);
}

// Puts a sample event in place: begun a day ago, ending in 10 days, with its shop open 3 days
// longer, so that all tabs have something to show. The tick then takes the announcement up;
// nothing is saved here.
void prepare_sample(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    const int64_t t = me::now(*game);
    game->part<monthly_event::Announcement>().set_remote(Value(Dict{{"id", "pale_moon_sample"},
                                                                    {"start", t - me::DAY_SECONDS},
                                                                    {"end", t + 10 * me::DAY_SECONDS},
                                                                    {"shop_end", t + 13 * me::DAY_SECONDS}}));
    me::tick(*game);
}

void _claim_tasks(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // The reveal shows the Moon Wax paid: only a refusal is toasted.
    const Dict result = host.feedback()._run_shown([game, &id] { return me::claim_missions(*game, id); },
                                                   ResultShown::OnWindow);
    const bool ok = host.feedback()._answer_cue(result);
    show(host);
    // The amount is the one the rules report as paid, not a sum of the cards, so it also fits a
    // claim of several tasks.
    if (ok)
        claim_reveal::show(host, "event_task",
                           List{Dict{{"type", "moon_wax"},
                                     {"amount", json::whole(result, "moon_wax")},
                                     {"icon", event_wax_icon(*game)}}});
}

void _claim_pass(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict result = me::claim_pass(*game);
    const bool ok = host.feedback()._answer_cue(result);
    show(host);
    if (!ok)
        return;
    // The reveal gets its own short rows: type, amount, and the item when there is one. Wax also
    // gets the event's icon, since its picture depends on the event.
    List rows;
    for (const Value &row : json::list(result, "rewards"))
        if (const Dict *reward = row.if_object()) {
            Dict shown{{"type", json::text(*reward, "type")}, {"amount", json::whole(*reward, "amount")}};
            if (const std::string item = json::text(*reward, "item"); !item.empty())
                shown["item"] = item;
            if (json::text(*reward, "type") == "moon_wax")
                shown["icon"] = event_wax_icon(*game);
            rows.emplace_back(std::move(shown));
        }
    claim_reveal::show(host, "event_pass", std::move(rows));
}

// An offer is taken by the offers module through the host's store; the window shows what came of it.
void _take_offer(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // The window is rebuilt as soon as this call returns, whatever the outcome; unlike the claims
    // above, no reveal is opened from here.
    host.session()._perform([game, id, &host] { return offers::buy(*game, id, host.session().purchases()); },
                            "reward", false);
    show(host);
}

// The shop's own price button wired to this window; unlike event_pack_price() it leaves the
// button's look as the shop makes it.
std::unique_ptr<Button> _price_button(ScreenHost &host, const Dict &offer, float width, float height) {
    return shop_packs::price_button(host, offer, width, height, true, _take_offer);
}

std::string _amount_text(const Dict &reward) {
    return shop_packs::amount_text(reward);
}

// Buys `count` units of a shop row: 1 from the buy button, the confirmed number from the "All"
// dialog. The reveal shows the reward in the rules' answer, so it need not be multiplied here.
void _buy(ScreenHost &host, const std::string &id, int64_t count) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict result = me::buy(*game, id, count);
    const bool ok = host.feedback()._answer_cue(result);
    show(host);
    if (ok)
        claim_reveal::show(host, "event_shop", List{Value(json::rec(result, "reward"))});
}

void _confirm_all(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // A row that is no longer in the event's document leaves the window as it is, with no dialog.
    const me::ShopRow *row = me::shop_row(me::doc(*game), id);
    if (!row)
        return;
    // Counted at the tap; the purchase is judged again by the rules.
    const int64_t units = all_units(me::wallet(game->state()), row->price, row->batch);
    VBoxContainer *box = host.modals()._modal("EXCHANGE", true);
    if (!box)
        return;
    box->set_name("EventShopAllConfirm");
    box->add(wk::_art(wk::Icon(offers::reward_icon(game, row->reward)), 96));
    // Filled in two steps: first the translated name with its count, then that phrase into the
    // translated question, so each language can place it where it belongs.
    const std::string name = fill("%s ×%d", {ui_kit::tr_text(*box, offers::reward_name(row->reward)), units});
    auto ask = wk::_row_label(*box, fill(ui_kit::tr_text(*box, "Exchange everything for %s?"), {name}),
                              ui_kit::FONT_BODY, ui_kit::BONE);
    ask->set_name("EventShopAllAsk");
    ask->set_auto_translate(AutoTranslate::Off);
    box->add(std::move(ask));
    wk::ButtonSpec cancel;
    cancel.text = "CANCEL";
    // The kept tab has not changed, so cancelling comes back to the shop page.
    cancel.call = [&host] { show(host); };
    cancel.name = "EventShopAllCancel";
    wk::ButtonSpec exchange;
    exchange.text = "EXCHANGE";
    // The number is kept from when the dialog was built, so the exchange asks for exactly what the
    // question named, even if the wallet has changed since.
    exchange.call = [&host, id, units] {
        host.modals()._close_modal();
        _buy(host, id, units);
    };
    exchange.name = "EventShopAllOk";
    exchange.primary = true;
    wk::action_row(host, *box, {std::move(cancel), std::move(exchange)});
}

} // namespace monthly_event_ui
