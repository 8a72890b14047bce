/*
 * Builds the advert blessing window and carries a tap on WATCH through to the granted blessing.
 * show lays out one card per item and hangs a one-second timer in the window's box; the timer
 * finds the status labels again by node name and rewrites them. watch starts the advert and, in
 * its callback, grants the item, reports the outcome and calls show again, so counts and buttons
 * are rebuilt from the new state. Callbacks that outlive a frame hold node references and check
 * them before use.
 */
#include "screens/shop/ad_items_ui.h"

#include "base/format.h"
#include "cloud/cloud_live.h"
#include "cloud/cloud_sync.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/ad_items.h"
#include "shop/ad_service.h"
#include "shop/offers.h"
#include "ui/blessing_icons.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/icon_help.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <cmath>

namespace ad_items_ui {

namespace {

// The tap on WATCH: the advert, then the grant, its toast and the window again.
void watch(ScreenHost &host, std::string id) {
    // The advert ends long after this call returns, so the callback keeps a reference and looks
    // the host up again; if the host or its game is gone by then, nothing is granted.
    NodeRef host_ref(&host);
    ad_service::show_at(host.adverts(), PLACEMENT, [host_ref, id] {
        auto *h = host_ref.as<ScreenHost>();
        if (!h || !h->session().game())
            return;
        const Dict result = ad_items::grant(*h->session().game(), id);
        const bool ok = json::flag(result, "ok");
        h->feedback().play_ui_cue(ok ? "reward" : "error");
        // A refused grant also carries its message here, so the toast explains both outcomes; only
        // the cue differs.
        h->feedback()._toast_message(json::text(result, "message"));
        // A fresh blessing is a good moment to offer notices.
        if (CloudSync *cloud = ok ? h->session().game()->cloud_live().node() : nullptr)
            cloud->social().want_push_offer();
        h->session()._update_hud();
        show(*h);
    });
}

// Rewrites every row's status line once a second while the window is open.
void tick_lines(ScreenHost &host, VBoxContainer &box) {
    auto timer = std::make_unique<Timer>("AdItemsTick", 1.0, false);
    timer->set_autostart(true);
    NodeRef host_ref(&host);
    NodeRef box_ref(&box);
    timer->timeout.connect([host_ref, box_ref] {
        auto *h = host_ref.as<ScreenHost>();
        auto *b = box_ref.as<Control>();
        if (!h || !b || !h->session().game())
            return;
        // Labels are matched by name, "AdTimer_" plus the item id, which must stay equal to the
        // sub_name that show gives each card. A label that isn't found is skipped.
        for (const ad_items::Item &item : ad_items::ITEMS)
            if (auto *line = dynamic_cast<Label *>(b->find("AdTimer_" + std::string(item.id))))
                line->set_text(_line(*h->session().game(), item.id));
    });
    // The box owns the timer, so the ticking ends together with the window's content.
    box.add_child(std::move(timer));
}

} // namespace

std::string_view item_name(std::string_view id) {
    const ad_items::Item *item = ad_items::item(id);
    return item ? item->name : "";
}

std::string time_left(int64_t seconds) {
    return blessing_icons::time_left(seconds);
}

std::string _line(const GameState &game, std::string_view id) {
    return blessing_icons::status_line(game, id);
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    VBoxContainer *box = window_kit::window(host, TITLE, WINDOW_NAME);
    if (!box || !game)
        return;
    // Reported only once the window exists. Reopening through watch reports the offer again.
    game->analytics().ad_offer(PLACEMENT, offers::ad_free(*game), server_time::unix_now(*game));
    const int64_t today = server_time::day(*game);
    for (const ad_items::Item &item : ad_items::ITEMS) {
        const std::string id(item.id);
        const bool open = ad_items::used_today(game->state(), id, today) < ad_items::DAILY_LIMIT;
        window_kit::CardSpec spec;
        spec.name = "AdItem_" + id;
        spec.title = std::string(item.name);
        spec.subtitle = _line(*game, id);
        spec.sub_name = "AdTimer_" + id;
        spec.keep_subtitle = true;
        window_kit::ActionSpec action{open ? "claim" : "claimed", "AdWatch_" + id};
        // With the day's adverts used up the button reads "0/" and the daily limit, and it gets no
        // call.
        action.text = open ? "WATCH" : fill("0/%d", {ad_items::DAILY_LIMIT});
        if (open)
            action.call = [&host, id] { watch(host, id); };
        spec.action = action;
        PanelContainer *card = window_kit::list_card(host, *box, spec);
        // The icon explains the blessing when tapped.
        const std::string label(item.label);
        auto tile =
            icon_help::tile(host, window_kit::Icon(blessing_icons::icon(id)), "", std::string(item.name),
                            fill(ICON_TEXT, {label, int64_t(item.mult)}), "AdIcon_" + id);
        if (Node *row_line = card ? card->find("RowLine", false) : nullptr) {
            Node *made = row_line->add_child(std::move(tile));
            // The card has already built its row, so the tile is appended and then moved to the
            // front.
            row_line->move_child(made, 0);
        }
        // The dot marks a blessing that can be watched for and isn't running; a running one can
        // still be extended, but without the dot.
        if (open && !ad_items::active(game->state(), id, server_time::unix_now(*game)))
            if (auto *button = dynamic_cast<Control *>(card->find(action.name)))
                ui_kit::red_dot(*button);
    }
    auto note = widgets::label(host.kit(), OFFLINE_NOTE, ui_kit::FONT_SMALL, ui_kit::BONE);
    note->set_name("AdItemsOfflineNote");
    note->set_autowrap(TextWrap::Word);
    box->add_child(std::move(note));
    tick_lines(host, *box);
}

void prepare_sample(ScreenHost &host) {
    GameState *game = host.session().game();
    // Grants only while no gold time is left, so preparing the sample twice doesn't stack a second
    // grant.
    if (game && !game->state().empty() &&
        ad_items::remaining(game->state(), "gold", server_time::unix_now(*game)) == 0)
        ad_items::grant(*game, "gold");
}

} // namespace ad_items_ui
