/*
 * Gathers what can be collected across many features into two lists of rows and draws each row as
 * a card. Each row carries its own action, so the drawing code knows nothing about the features.
 * Actions either claim on the spot and call show again, run a grant after an advert through
 * _watch, or close the hub and open another window or shop tab. The lists are computed from the
 * game each time, so a card disappears once its condition no longer holds at the next rebuild. The
 * same lists answer any, which keeps it in agreement with the window.
 */
#include "screens/rewards/rewards_hub.h"

#include "base/format.h"
#include "beasts/beasts.h"
#include "composition/scene_seed.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "events/ad_attention.h"
#include "events/novice_diary.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "growth/content_unlocks.h"
#include "mantles/constellation.h"
#include "mantles/memory_tree.h"
#include "mantles/seal_mantles.h"
#include "quests/attendance.h"
#include "quests/quest_board.h"
#include "relics/runes.h"
#include "relics/umbral_orb.h"
#include "rewards/discord_reward.h"
#include "rewards/new_path.h"
#include "rewards/playtime_gifts.h"
#include "rewards/share_reward.h"
#include "shop/ad_bonus.h"
#include "shop/ad_items.h"
#include "shop/ad_service.h"
#include "shop/ad_summons.h"
#include "shop/dungeon_keys.h"
#include "shop/mailbox.h"
#include "shop/offers.h"
#include "shop/shop_goods.h"
#include "trials/dungeons.h"
#include "ui/blessing_icons.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/mail_reveal.h"
#include "ui/reward_reveal.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace rewards_hub {

namespace {

namespace wk = window_kit;

const char *const DIAMOND_ART = "assets/presentation/ui/icons_px/currency_diamond.png";

std::string art(std::string_view file) {
    return std::string(IC) + std::string(file);
}

// Closes the hub, then opens the registered window `id`.
std::function<void(ScreenHost &)> open_window(std::string id) {
    // The closure owns its id, since it runs on a tap, long after the function that made the row
    // has returned.
    return [id = std::move(id)](ScreenHost &host) {
        host.modals()._close_modal();
        screen_registry::open(host, id);
    };
}

std::function<void(ScreenHost &)> to_shop(std::string tab, std::string sub = "") {
    return [tab = std::move(tab), sub = std::move(sub)](ScreenHost &host) { _go_shop(host, tab, sub); };
}

// Wraps a grant as a row action. Nothing is granted when the row is built; the grant runs only
// from _watch.
std::function<void(ScreenHost &)> watch(std::function<Dict(GameState &)> grant) {
    return [grant = std::move(grant)](ScreenHost &host) { _watch(host, grant); };
}

std::string watch_caption(const GameState &game) {
    return offers::ad_free(game) ? "Claim" : "Watch ad";
}

std::string diamonds_line(int64_t diamonds) {
    return "+" + reward_reveal::fmt(double(diamonds)) + " Diamonds";
}

// The fixed table is tried first, then the key icon for a good that has a colour, and the candle
// serves for the rest.
std::string goods_icon(const shop_goods::Good &good) {
    for (const auto &[id, path] : GOODS_ICONS)
        if (id == good.id)
            return std::string(path);
    if (!good.colour.empty())
        return dungeon_keys::icon(good.colour);
    return art("ash_candle_v01.png");
}

// True only when the key is present and holds an object, so a null or a plain value counts as no
// record.
bool has_record(const Dict &state, std::string_view key) {
    const Value *v = state.if_contains(key);
    return v && v->is_object();
}

} // namespace

// Rows are pushed in the order their cards appear, so moving a block moves its card. An empty
// state, as before a character exists, gives no rows at all.
std::vector<Row> claim_rows(const GameState &game) {
    std::vector<Row> rows;
    const Dict &state = game.state();
    if (state.empty())
        return rows;
    if (const int64_t waiting = mailbox::claimable(state, mailbox::now(game)); waiting > 0)
        rows.push_back(
            {"mail", art("mailbox.png"), "Mail", fill("%d waiting", {waiting}), "Claim all", _claim_mail});
    if (quest_board::any_ready(game))
        rows.push_back(
            {"quests", art("quest_scroll.png"), "Quest", "Quest rewards", "Claim all", _claim_quests});
    // The record is tested first, so the diary's own checks are not reached for a state that has
    // none.
    if (has_record(state, novice_diary::KEY) && !novice_diary::closed(game) && novice_diary::any_ready(game))
        rows.push_back({"diary", art("novice_diary.png"), "Diary", "", "GO", open_window("diary")});
    if (attendance::can_claim(game))
        rows.push_back({"attendance", DIAMOND_ART, "Login reward", "", "GO", open_window("attendance")});
    if (!json::rec(state, "offline_pending").empty())
        rows.push_back(
            {"offline", art("offline_reward.png"), "Offline earnings", "", "Claim", open_window("offline")});
    const int64_t ad_day = ad_bonus::today(game);
    for (const int64_t n : ad_bonus::MILESTONES)
        if (ad_bonus::claimable(state, n, ad_day)) {
            rows.push_back({"ad_bonus", art("ad_items/blessing_gold.png"), "Ad milestone reward", "", "GO",
                            to_shop("goods")});
            // One card is enough for the whole set: with three milestones waiting, only the first
            // one found adds a row.
            break;
        }
    // The label names the day about to be claimed, so with 2 days claimed it reads "Day 3".
    if (new_path::can_claim(state, new_path::today(game)))
        rows.push_back({"new_path", art("offers/chest_week.png"), "7-day path",
                        fill("Day %d", {new_path::claimed(state) + 1}), "GO", open_window("new_path")});
    if (playtime_gifts::any_claimable(state, playtime_gifts::today(game)))
        rows.push_back(
            {"play_chest", art("offers/chest_timed.png"), "Play time reward", "", "GO", to_shop("goods")});
    // This row and the next depend only on their claimed flags, so until both rewards are taken
    // the hub has at least one card and any stays true.
    if (!share_reward::claimed(state))
        rows.push_back({"share", DIAMOND_ART, "SHARE", diamonds_line(share_reward::DIAMONDS), "SHARE",
                        open_window("share_game")});
    if (!discord_reward::claimed(state))
        rows.push_back({"discord", DIAMOND_ART, "DISCORD", diamonds_line(discord_reward::DIAMONDS), "JOIN",
                        open_window("community_link")});
    // The unlock is checked before the feature's own test, so a locked feature adds no card.
    if (content_unlocks::open(game, "beasts") && beasts::attention(game))
        rows.push_back({"beasts", "assets/presentation/companions/beasts/icons/beast_1.png", "Beasts", "",
                        "GO", open_window("beasts")});
    return rows;
}

// Rows that carry the shared caption are granted here through _watch, while those marked "GO" only
// lead to another window or tab.
std::vector<Row> watch_rows(const GameState &game) {
    std::vector<Row> rows;
    const Dict &state = game.state();
    if (state.empty())
        return rows;
    const std::string caption = watch_caption(game);
    const int64_t day = server_time::day(game);
    const double now = server_time::unix_now(game);
    for (const ad_items::Item &item : ad_items::ITEMS) {
        // A blessing is left out both when its daily uses are spent and while it is still running,
        // so it can come back later the same day if uses remain.
        if (ad_items::used_today(state, item.id, day) >= ad_items::DAILY_LIMIT ||
            ad_items::active(state, item.id, now))
            continue;
        const std::string id(item.id);
        // The id is captured as an owned string because the grant runs after the advert, when this
        // loop is long over.
        rows.push_back({"blessing_" + id, std::string(blessing_icons::icon(id)), std::string(item.name),
                        blessing_icons::status_line(game, id), caption,
                        watch([id](GameState &g) { return ad_items::grant(g, id); })});
    }
    const int64_t goods_day = shop_goods::today(game);
    for (const shop_goods::Good &good : shop_goods::GOODS) {
        const int64_t limit = shop_goods::daily(good.id);
        const int64_t used = shop_goods::used(state, good.id, goods_day);
        if (used >= limit)
            continue;
        const std::string id(good.id);
        // The fraction shows uses left, not uses made: with an amount of 50, a limit of 3 and 1
        // used, it reads "+50  ·  2/3".
        rows.push_back({"goods_" + id, goods_icon(good), std::string(good.label),
                        fill("+%d  ·  %d/%d", {good.amount, limit - used, limit}), caption,
                        watch([id](GameState &g) { return shop_goods::claim(g, id); })});
    }
    if (ad_attention::summon_tab(game))
        rows.push_back({"summon", "assets/presentation/paperdoll/swords/r4c3/icon.png", "Free summon", "",
                        "GO", to_shop("summon", "equipment")});
    if (content_unlocks::open(game, "spirits") && ad_attention::family_ready(game, "spirit"))
        rows.push_back({"ally", "assets/presentation/spirits/lantern_lumen_01_e0.png", "Free Spirit summon",
                        "", "GO", open_window("spirit_summon")});
    if (content_unlocks::open(game, "wraithkin") && ad_attention::family_ready(game, "familiar"))
        rows.push_back({"ally_familiar", "assets/presentation/familiars/fam_cannon_t1.png",
                        "Free Wraithkin summon", "", "GO", open_window("familiars_summon")});
    for (const std::string_view dungeon : DUNGEON_IDS) {
        if (!dungeons::ad_entry_ready(game, dungeon))
            continue;
        const std::string id(dungeon);
        const dungeons::Dungeon *def = dungeons::find(game, id);
        // A dungeon with no definition or an empty name is shown by its id, so the card still has
        // a subtitle.
        rows.push_back({"dungeon_" + id, art("boss_bell.png"), "Extra dungeon entry",
                        def && !def->name.empty() ? def->name : id, caption,
                        watch([id](GameState &g) { return dungeons::grant_ad_entry(g, id); })});
    }
    // The further rows are moved out of a temporary list and always come last in this section.
    for (Row &row : _more_rows(game))
        rows.push_back(std::move(row));
    return rows;
}

std::vector<Row> _more_rows(const GameState &game) {
    std::vector<Row> rows;
    const Dict &state = game.state();
    if (state.empty())
        return rows;
    // This pointer can be null, so the mantle check below tests it before reading the highest
    // stage from it.
    const ContentDB *db = game.data().get();
    if (runes::unlocked(game) && json::flag(runes::altar_view(game), "free_ready")) {
        const runes::Rune *first = runes::doc(game).rune(runes::doc(game).by_tier(1));
        // Without a first-tier rune the card is still added, with an empty icon path.
        rows.push_back({"rune_free", first ? first->icon : std::string(), "Runes", "Free draw", "GO",
                        open_window("runes_altar")});
    }
    if (content_unlocks::open(game, "seal_mantles") && db &&
        json::flag(game.part<SealMantles>().daily_snapshot(state, db->max_stage()), "claimable"))
        rows.push_back({"mantle_daily", art("errands/class_ticket.png"), "Mantles", "Field chests", "GO",
                        open_window("seal_mantles")});
    // The pack must exist, be active and be obtainable now; failing any one of these leaves the
    // card out.
    if (const Dict &pack = offers::offer(game, "starter_free");
        !pack.empty() && offers::active(game, pack) &&
        json::flag(offers::can_buy(game, "starter_free"), "ok"))
        rows.push_back({"free_pack", art("offers/chest_day.png"), json::text(pack, "name"), "Free", "GO",
                        to_shop("packs")});
    // This is the counterpart of the path's row in claim_rows. Both ask can_claim for the same day
    // but need opposite answers, so the path does not appear in both sections at once.
    if (new_path::active(state) && !new_path::can_claim(state, new_path::today(game)))
        rows.push_back({"new_path_wait", art("offers/chest_week.png"), "7-day path",
                        fill("Day %d", {new_path::claimed(state) + 1}), "GO", open_window("new_path")});
    const int64_t second = server_time::second(game);
    // The speed-up is offered only when the saved record is an object, has work under way and
    // still has advert uses left.
    if (const Value *firm = state.if_contains(constellation::KEY);
        firm && firm->is_object() && !json::rec(firm->get_object(), "work").empty() &&
        constellation::uses_left(db, state, second, "ads") > 0)
        rows.push_back({"firmament_ad", "assets/presentation/constellation/entry.png", "MORVANE FIRMAMENT",
                        "Speed up", "GO", [](ScreenHost &host) {
                            host.modals()._close_modal();
                            // The game is fetched again at the tap, as the row does not hold it.
                            // Collecting comes before the window opens, so the window is built
                            // from the state after the collection.
                            if (GameState *g = host.session().game())
                                constellation::collect(*g);
                            screen_registry::open(host, "constellation");
                        }});
    if (memory_tree::ad_ready(db, state, second))
        rows.push_back({"memory_tree_ad", art("memory_tree/memory_tree.png"), "Memory Tree", "Speed up", "GO",
                        open_window("memory_tree")});
    // All conditions must hold together: the orb is unlocked and has a record, its level is
    // waiting, adverts are left and the cooldown has run out.
    if (umbral_orb::unlocked(game) && state.if_contains(umbral_orb::KEY) &&
        umbral_orb::level_state(game) == umbral_orb::LevelState::Waiting && umbral_orb::ads_left(game) > 0 &&
        umbral_orb::ad_cooldown(game) <= 0)
        rows.push_back(
            {"umbral_ad", art("umbral/orb.png"), "Umbral Orb", "Speed up", "GO", open_window("umbral_orb")});
    return rows;
}

// The second list is built only when the first is empty. Since full rows are made just to be
// counted, anything costly added to either list is also paid for here.
bool any(const GameState &game) {
    return !claim_rows(game).empty() || !watch_rows(game).empty();
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    VBoxContainer *box = wk::window(host, TITLE, WINDOW_NAME);
    if (!box || !game)
        return;
    // Both lists are made before any card, because the empty note depends on the two together.
    const std::vector<Row> claims = claim_rows(*game);
    const std::vector<Row> watches = watch_rows(*game);
    if (claims.empty() && watches.empty()) {
        auto note = ui_kit::label(*box, EMPTY);
        note->set_name("HubEmpty");
        note->set_horizontal_alignment(TextAlign::Center);
        box->add(std::move(note));
        return;
    }
    if (!claims.empty()) {
        wk::section_header(*box, CLAIM_HEADER);
        for (const Row &row : claims)
            _card(host, *box, row);
    }
    if (!watches.empty()) {
        wk::section_header(*box, WATCH_HEADER);
        // The offer is reported on each build that shows this section, so a rebuild after a claim
        // reports it again.
        game->analytics().ad_offer(PLACEMENT, offers::ad_free(*game), server_time::unix_now(*game));
        for (const Row &row : watches)
            _card(host, *box, row);
    }
}

PanelContainer *_card(ScreenHost &host, VBoxContainer &box, const Row &row) {
    // Every row is one the player can act on now.
    wk::CardSpec spec{"Hub_" + row.id, false, "ready"};
    spec.icon = wk::Icon(row.icon);
    spec.title = row.title;
    spec.subtitle = row.sub;
    wk::ActionSpec action{"claim", "HubAct_" + row.id};
    action.text = row.text;
    action.width = ACTION_W;
    // The action is copied into the button because the row belongs to a list local to show, which
    // is gone by the time of a tap.
    action.call = [&host, call = row.call] { call(host); };
    spec.action = std::move(action);
    return wk::list_card(host, box, spec);
}

// The hub's show is handed over as a callback, which lets the mail code bring the hub back.
void _claim_mail(ScreenHost &host) {
    mail_reveal::claim_all(host, "hub_mail_claim_all", show);
}

// Claims every tab in one go and adds up the counts. A total of zero plays the error cue, but the
// HUD and the hub are rebuilt either way.
void _claim_quests(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    int claims = 0;
    for (const std::string_view tab : quest_board::TABS)
        claims += quest_board::claim_all(*game, tab);
    host.feedback().play_ui_cue(claims > 0 ? "reward" : "error");
    host.session()._update_hud();
    show(host);
}

// The grant is moved into the callback so that it lives until the advert is over, and it is not
// run before then.
void _watch(ScreenHost &host, std::function<Dict(GameState &)> grant) {
    // The host may be gone when the callback runs. The reference then gives null, and the callback
    // returns without granting anything.
    NodeRef host_ref(&host);
    ad_service::show_at(host.adverts(), PLACEMENT, [host_ref, grant = std::move(grant)] {
        auto *h = host_ref.as<ScreenHost>();
        GameState *game = h ? h->session().game() : nullptr;
        if (!game)
            return;
        const Dict result = grant(*game);
        // The message is shown whether the grant succeeded or was refused, and an empty one shows
        // nothing.
        if (const std::string message = json::text(result, "message"); !message.empty())
            h->feedback()._toast_message(message);
        h->session()._update_hud();
        show(*h);
    });
}

// The hub is closed before the shop opens, so the two are not stacked.
void _go_shop(ScreenHost &host, std::string_view tab, std::string_view sub) {
    host.modals()._close_modal();
    host.routes()._open_shop(tab, sub);
}

// Raises the saved state to what the sample needs without lowering what is already there. The live
// state is only read until the final apply, which writes just the three records.
void prepare_sample(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    const Dict &state = game->state();
    // Edited in copies that go in through the scenes' seeding.
    Dict mail_copy = game->state().view();
    const double now = double(mailbox::now(*game));
    // Two mails are added when fewer than two can be claimed, so a state that already had one ends
    // up with three.
    if (mailbox::claimable(state, mailbox::now(*game)) < 2) {
        mailbox::send_reward(mail_copy, "Ember Keys", Dict{{"type", "ember_key"}, {"amount", 3}});
        mailbox::send_reward(mail_copy, "Daily gift", Dict{{"type", "diamond"}, {"amount", 2000}}, 48, {},
                             now);
    }
    Dict chests = playtime_gifts::view(state, playtime_gifts::today(*game));
    // Sets a floor of 11 * 60 = 660 seconds: 120 seconds become 660, while 900 stay as they are.
    chests["seconds"] = std::max(json::num(chests, "seconds", 0.0), 11.0 * 60);
    Dict adverts = ad_bonus::view(state, ad_bonus::today(*game));
    // The same kind of floor for adverts: 1 becomes 3 and 5 stays 5.
    adverts["ads"] = std::max<int64_t>(json::whole(adverts, "ads", 0), 3);
    scene_seed::apply(*game, Dict{{mailbox::KEY, json::rec(mail_copy, mailbox::KEY)},
                                  {playtime_gifts::KEY, std::move(chests)},
                                  {ad_bonus::KEY, std::move(adverts)}});
}

} // namespace rewards_hub
