// The packs tab: the stage cache banner (or the help row), then one grid of ware cards led by the
// featured and timed packs, the remove-ads pack while it is not owned and the passes, then the
// regular packs; the "Ads removed" banner closes it once the adverts are gone. Taking a pack from a
// card, the banner or a detail window goes through `confirm`: a free pack after its advert, any
// other at once (the store's own sheet is a money pack's question), and the page shows the result.

#include "screens/shop/shop_packs.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/json.h"
#include "cloud/game_analytics.h"
#include "cloud/reset_clock.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "save/game_saver.h"
#include "screens/shop/shop_packs_seal.h"
#include "screens/shop/shop_packs_tab.h"
#include "shop/ad_service.h"
#include "shop/offers.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/reward_reveal.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace shop_packs {

std::vector<std::string> lead_order(const std::string &featured, const std::vector<Listed> &timed,
                                    const std::vector<std::string> &no_ads) {
    std::vector<std::string> out;
    if (!featured.empty())
        out.push_back(featured);
    for (const Listed &t : timed)
        if (!t.pass && t.id != featured)
            out.push_back(t.id);
    out.insert(out.end(), no_ads.begin(), no_ads.end());
    for (const Listed &t : timed)
        if (t.pass)
            out.push_back(t.id);
    return out;
}

std::string featured_of(const std::vector<Timed> &timed) {
    const Timed *best = nullptr;
    for (const Timed &t : timed) {
        if (t.pass || t.remaining <= 0 || t.seconds_left < 0)
            continue;
        if (!best || t.seconds_left < best->seconds_left)
            best = &t;
    }
    return best ? best->id : std::string();
}

namespace {

const Dict *tab_offer(const GameState &game, std::string_view id) {
    return offers::catalogue(game).find(id);
}

std::vector<Timed> timed_records(const GameState &game) {
    std::vector<Timed> out;
    for (const std::string &id : offers::timed_active(game)) {
        const Dict *o = tab_offer(game, id);
        if (!o)
            continue;
        out.push_back({id, json::text(*o, "kind") == "promotion_pass", offers::remaining(game, *o),
                       offers::seconds_left(game, *o)});
    }
    return out;
}

// A bought pass keeps its place while a question of its quiz waits for an answer.
bool questions_left(const GameState &game, const Dict &offer) {
    const std::string id = json::text(offer, "id");
    const Dict view = offers::quiz_view(game.state(), id);
    const List &done = json::list(view, "done");
    for (const Value &q : json::list(offer, "quiz")) {
        if (!q.is_object())
            continue;
        if (!offers::_has(done, json::whole(q.as_object(), "q", 0)))
            return true;
    }
    return false;
}

struct TabLists {
    std::vector<const Dict *> lead;
    std::vector<const Dict *> regular;
    bool no_ads_owned = false;
};

TabLists tab_lists(const GameState &game) {
    TabLists out;
    const std::vector<Timed> timed_list = timed_records(game);
    const std::string featured = featured_of(timed_list);
    std::vector<Listed> timed;
    for (const Timed &t : timed_list)
        timed.push_back({t.id, t.pass});
    std::vector<std::string> no_ads;
    const Dict &state = game.state();
    for (const Value &v : offers::catalogue(game).offers) {
        if (!v.is_object())
            continue;
        const Dict &o = v.as_object();
        const std::string id = json::text(o, "id");
        if (json::text(o, "kind") == "promotion_pass" &&
            std::none_of(timed.begin(), timed.end(), [&](const Listed &t) { return t.id == id; })) {
            const bool open = offers::active(game, o) && offers::remaining(game, o) > 0;
            if (open || (offers::bought(state, id) > 0 && questions_left(game, o)))
                timed.push_back({id, true});
        }
        if (json::flag(o, "ad_free")) {
            if (offers::bought(state, id) > 0)
                out.no_ads_owned = true;
            else
                no_ads.push_back(id);
        }
    }
    for (const std::string &id : lead_order(featured, timed, no_ads))
        if (const Dict *o = tab_offer(game, id))
            out.lead.push_back(o);

    std::vector<std::string> regular =
        offers::shop_list(game, {"starter", "periodic", "diary_pass", "special"});
    const std::vector<std::string> parade = offers::shop_list(game, {"parade"});
    if (!parade.empty())
        regular.push_back(parade.front());
    std::vector<const Dict *> rows;
    for (const std::string &id : regular) {
        const Dict *o = tab_offer(game, id);
        if (!o || json::flag(*o, "ad_free"))
            continue;
        if (json::text(*o, "kind") == "diary_pass" && offers::bought(state, id) > 0)
            continue;
        rows.push_back(o);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Dict *a, const Dict *b) {
        return json::whole(*a, "order", 0) < json::whole(*b, "order", 0);
    });
    out.regular = std::move(rows);
    return out;
}

double tab_now_s(const ScreenHost &host) {
    const Clock *clock = host.session().services().clock;
    return clock ? double(clock->monotonic_ms()) / 1000.0 : 0.0;
}

Button *tab_help_button(ScreenHost &host, Control &row) {
    Words words = words_of(row);
    ScreenHost *h = &host;
    auto button = widgets::small_button(
        host.kit(), "?",
        [h, words] {
            const std::string text =
                help_text(words, reset_clock::utc_day_time(),
                          reset_clock::day_name(reset_clock::utc_week_day(),
                                                [&words](std::string_view t) { return said(words, t); }));
            window_kit::help_cards(*h, text);
        },
        false, 56, 56);
    button->set_name("WindowHelp");
    button->tooltip = "Details";
    return row.add(std::move(button));
}

void tab_no_ads_banner(ScreenHost &host, VBoxContainer &page) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict *pack = nullptr;
    for (const Value &v : offers::catalogue(*game).offers)
        if (v.is_object() && json::flag(v.as_object(), "ad_free"))
            pack = &v.as_object();
    if (!pack)
        return;
    const bool owned = offers::bought(game->state(), json::text(*pack, "id")) > 0;
    auto card = window_kit::row_card(owned ? "done" : "ready");
    card->set_name("PackNoAds");
    auto *row = card->make_child<HBoxContainer>("PackNoAdsRow");
    row->add_theme_constant_override("separation", 12);
    row->set_mouse_filter(MouseFilter::Ignore);
    const std::string icon = std::string(CHEST_DIR) + "no_ads.png";
    row->add(window_kit::icon_tile(page, window_kit::Icon(icon),
                                   owned ? Color::bytes(0x5a, 0x3a, 0x22) : ui_kit::RED,
                                   owned ? 72.0f : 120.0f));
    auto *column = row->make_child<VBoxContainer>("PackNoAdsColumn");
    column->set_h_size_flags(EXPAND_FILL);
    column->set_v_size_flags(SizeFlags{Place::Center, false});
    auto title = _text(host, owned ? "Ads removed" : "REMOVE ADS", ui_kit::FONT_HEADER, ui_kit::GOLD, 4);
    title->set_name("PackNoAdsTitle");
    column->add(std::move(title));
    if (!owned) {
        auto line = ui_kit::label(page, "Every ad reward without watching, forever.", ui_kit::FONT_BODY);
        line->set_name("PackNoAdsText");
        line->set_autowrap(TextWrap::Word);
        column->add(std::move(line));
        auto *cells = column->make_child<HBoxContainer>("PackNoAdsRewards");
        cells->add_theme_constant_override("separation", 6);
        const List &rewards = json::list(*pack, "rewards");
        for (size_t i = 0; i < rewards.size() && i < 3; ++i)
            if (rewards[i].is_object())
                cells->add(reward_cell(host, rewards[i].as_object()));
        auto price = price_button(host, *pack, 176, ui_kit::CONTROL, true,
                                  [](ScreenHost &h, const std::string &id) { confirm(h, id); });
        price->set_v_size_flags(SizeFlags{Place::Center, false});
        row->add(std::move(price));
    }
    page.add(std::move(card));
}

} // namespace

std::string _featured_offer(const GameState &game) {
    return featured_of(timed_records(game));
}

std::string help_text(const std::function<std::string(std::string_view)> &words, const std::string &day_time,
                      const std::string &week_day) {
    static constexpr std::string_view TEXT =
        "Packs arrive in your Mailbox and never expire there. Every purchase also brings Ember Keys for the "
        "Ember Key shop. Daily packs reset at %s, weekly ones on %s, monthly ones on the 1st. Stage Caches "
        "open every 20 stages; personal offers last 48 hours.";
    return fill(words ? words(TEXT) : std::string(TEXT), {day_time, week_day});
}

void build(ScreenHost &host, VBoxContainer &page) {
    GameState *game = host.session().game();
    if (Tree *tree = host.tree()) {
        NodeRef shown(&page);
        ResourceCache *files = tree->service<ResourceCache>();
        tree->defer(&page, [shown, files] {
            if (Node *n = shown.get())
                trim_icons(files, *n);
        });
    }
    if (game && !game->state().empty()) {
        // Offers whose triggers now hold open before the tab reads them.
        if (!offers::check(*game).empty() && game->auto_save_enabled())
            game->saver().commit_save();
    }
    VBoxContainer *body = flow_chrome_kit::page_frame(page, "ShopPacksFrame", 12);
    if (!_stage_banner(host, *body)) {
        auto *row = body->make_child<HBoxContainer>("PacksHelp");
        row->set_alignment(BoxAlign::End);
        tab_help_button(host, *row);
    }
    if (!game || game->state().empty())
        return;
    TabLists lists = tab_lists(*game);
    std::vector<const Dict *> all = lists.lead;
    all.insert(all.end(), lists.regular.begin(), lists.regular.end());
    ware_grid(host, *body, "PacksGrid", flow_order(all));
    if (lists.no_ads_owned)
        tab_no_ads_banner(host, *body);
}

void confirm(ScreenHost &host, const std::string &offer_id) {
    GameState *game = host.session().game();
    const Dict *offer = game ? offers::catalogue(*game).find(offer_id) : nullptr;
    if (game) {
        Dict params;
        params["offer_id"] = offer_id;
        params["offer_kind"] = offer ? json::text(*offer, "kind") : std::string();
        game->analytics().throttled("offer_click:" + offer_id, CLICK_GAP_S, "offer_click", params,
                                    tab_now_s(host));
    }
    if (offer && json::flag(*offer, "free")) {
        std::weak_ptr<ad_service::Host *> alive = host.adverts().advert_handle();
        ad_service::show_at(host.adverts(), FREE_PLACEMENT, [alive, offer_id] {
            if (auto *h = dynamic_cast<ScreenHost *>(ad_service::host_of(alive)))
                _buy(*h, offer_id);
        });
        return;
    }
    _buy(host, offer_id);
}

void _buy(ScreenHost &host, const std::string &offer_id) {
    GameState *game = host.session().game();
    Dict result;
    if (game)
        result = offers::buy(*game, offer_id, host.session().purchases());
    else
        result = Dict{{"ok", false}, {"message", "Not available now."}};
    if (host.modals().modal_box())
        host.modals()._close_modal();
    const bool ok = json::flag(result, "ok");
    if (!ok)
        host.feedback().play_ui_cue("error");
    const Dict *offer = game ? offers::catalogue(*game).find(offer_id) : nullptr;
    if (ok && offer && result.contains("rewards") && result.at("rewards").is_array()) {
        _opened(host, *offer, result.at("rewards").as_array());
        return;
    }
    // A store purchase under way reports its delivery later; the page stays as it is until then.
    if (ok && json::flag(result, "pending")) {
        host.session()._update_hud();
        return;
    }
    const std::string message = json::text(result, "message");
    if (!message.empty())
        host.feedback()._toast_message(message);
    host.session()._update_hud();
    if (host.routes().page_index() == SHOP_ROUTE)
        host.session().clear_page_signature();
}

void _opened(ScreenHost &host, const Dict &offer, const List &rewards) {
    ResultSheet sheet;
    sheet.outcome = "rewards";
    sheet.name = "offer_opened";
    for (const Value &v : rewards) {
        if (!v.is_object())
            continue;
        Dict row = v.as_object();
        row["amount"] = json::num(row, "amount", 1.0);
        sheet.rewards.push_back(std::move(row));
    }
    sheet.badge = json::text(offer, "name");
    ScreenHost *h = &host;
    sheet.owner = NodeRef(&host);
    sheet.on_close = [h] {
        h->session()._update_hud();
        h->session().clear_page_signature();
    };
    reward_reveal::present(host, std::move(sheet));
}

void size_key_line(Control &line, float icon_px, int text_size) {
    for (Node *n : line.children()) {
        if (auto *icon = dynamic_cast<TextureRect *>(n))
            icon->set_custom_minimum_size({icon_px, icon_px});
        else if (auto *label = dynamic_cast<Label *>(n))
            label->add_theme_font_size_override("font_size", text_size);
    }
}

bool first_gift_shown(const GameState &game, const Dict &offer) {
    if (json::list(offer, "first_purchase_extra").empty() || json::flag(offer, "free"))
        return false;
    return offers::_no_paid_purchase(game, "");
}

Control *_first_gift(ScreenHost &host, VBoxContainer &column, const Dict &offer) {
    GameState *game = host.session().game();
    if (!game || !first_gift_shown(*game, offer))
        return nullptr;
    auto *row = column.make_child<HBoxContainer>("OfferFirstGift");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 10);
    row->set_mouse_filter(MouseFilter::Ignore);
    auto text = _text(host, "+ " + ui_kit::tr_text(column, "First purchase gift"), ui_kit::FONT_BODY,
                      ui_kit::GOLD, 4);
    text->set_name("OfferFirstGiftText");
    text->set_auto_translate(AutoTranslate::Off);
    text->set_v_size_flags(SizeFlags{Place::Center, false});
    row->add(std::move(text));
    const uint32_t theme = theme_rgb(offer);
    const Color tint = Color::bytes(int(theme >> 16 & 0xff), int(theme >> 8 & 0xff), int(theme & 0xff));
    for (const Value &v : json::list(offer, "first_purchase_extra"))
        if (v.is_object())
            row->add(reward_tile(host, v.as_object(), 72, tint));
    return row;
}

void _open_pass(ScreenHost &host, const Dict &offer) {
    if (json::text(offer, "kind") == "promotion_pass") {
        promotion_pass(host, json::text(offer, "id"));
        return;
    }
    // Every diary pass opens the pass of the diary's present tier.
    diary_pass(host);
}

} // namespace shop_packs
