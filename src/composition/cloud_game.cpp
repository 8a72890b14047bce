/*
 * Builds the table of callbacks through which the cloud node works on a game. The callbacks hold
 * the game's address and no copy of its data, so they see the state as it is when called. Saving
 * and waiting go through the game's saver, while wallet, mail, guild and reminder calls go to the
 * state and the game's parts. Several of them test for an empty state, which `forget_state` can
 * leave behind while the link is still in use.
 */
#include "composition/cloud_game.h"

#include "cloud/broadcasts.h"
#include "events/monthly_event.h"
#include "game/game_state.h"
#include "game/social_word_content.h"
#include "presets/arena_snapshot.h"
#include "quests/attendance.h"
#include "rewards/ash_hour.h"
#include "save/game_saver.h"
#include "shop/ad_items.h"
#include "shop/mailbox.h"

CloudGame cloud_game_of(GameState &game) {
    // The lambdas copy this pointer, so they outlast this function and stay valid as long as the
    // game does.
    GameState *g = &game;
    CloudGame link;
    // No value means there is no balance to read: the state is empty, or `wallets` is missing or
    // no object. A wallet record without `diamond` gives 0 instead.
    link.diamonds = [g]() -> std::optional<int64_t> {
        if (g->state().empty())
            return std::nullopt;
        const Value *wallets = g->state().if_contains("wallets");
        if (!wallets || !wallets->is_object())
            return std::nullopt;
        return json::whole(wallets->get_object(), "diamond", 0);
    };
    link.set_diamonds = [g](int64_t diamonds) { json::rec_mut(g->state(), "wallets")["diamond"] = diamonds; };
    // False means not stored yet rather than lost: the failed save is marked pending, which
    // `save_pending` reports and `flush` acts on.
    link.save = [g] {
        if (json::flag(g->save_game(), "ok"))
            return true;
        // The deferred save tries again; what it keeps is already in memory.
        g->saver().mark_pending();
        return false;
    };
    link.save_generation = [g] { return g->saver().generation(); };
    link.save_pending = [g] { return g->saver().has_pending_save(); };
    link.changed = [g] { g->changed().emit(); };
    link.wait_for_save = [g] { g->saver().wait_for_save(); };
    link.wipe_local_save = [g] { g->saver().wipe_local_save(); };
    link.save_path = [g] { return g->save_path(); };
    link.set_ash_hour = [g](bool on) { g->part<ash_hour::Switch>().enabled = on; };
    link.state = [g]() -> const Dict * { return &g->state().view(); };
    link.read_only = [g] { return g->read_only_session(); };
    link.set_event_window = [g](const Dict &window) {
        g->part<monthly_event::Announcement>().set_remote(Value(window));
    };
    link.save_version = GameState::SAVE_VERSION;
    account_saves::SaveHooks &saves = link.saves;
    // The deferred save is flushed before the wait, so that the wait covers it too. Waiting first
    // could return with that change still unwritten.
    saves.flush = [g] {
        if (g->saver().has_pending_save())
            g->saver().flush_deferred_save();
        g->saver().wait_for_save();
    };
    saves.wait_for_save = [g] { g->saver().wait_for_save(); };
    saves.generation = [g] { return g->saver().generation(); };
    // The loader's own reading of one file: version range, checksum, migrations and the checks.
    saves.accepts = [g](std::string_view path) { return !g->saver().read_save(path).empty(); };
    saves.load = [g] {
        const Dict loaded = g->load_game(true);
        // A load that kept the live state (its flush failed) has not taken the installed save.
        return json::flag(loaded, "ok") && !json::flag(loaded, "kept_live");
    };
    // The saver keeps no change waiting once the state is gone: its flush ran before the copies
    // were taken, and a save of an empty state writes nothing.
    saves.forget_state = [g] {
        // A write still under way ends before the state it belongs to is dropped.
        g->saver().wait_for_save();
        g->state() = Dict{};
    };
    SocialGame &social = link.social;
    social.edit = [g]() -> Dict * { return &g->state().edit(); };
    social.send_reward = [g](std::string_view title, const Dict &reward, double hours, const Dict &titles) {
        // The mailbox clock is read at each send, not when the link is built.
        return mailbox::send_reward(g->state(), title, reward, hours, titles, double(mailbox::now(*g)));
    };
    social.send_letter = [g](std::string_view title, std::string_view text, double hours, const Dict &texts,
                             const Dict &titles) {
        return mailbox::send_letter(g->state(), title, text, hours, texts, titles, double(mailbox::now(*g)));
    };
    social.grant_offline_hours = [g](int64_t hours) {
        return json::flag(g->grant_offline_hours(hours), "ok");
    };
    social.shelf = &g->part<broadcasts::Shelf>();
    // Looked up once, here: the words are those of the content the game holds while the link is
    // being built.
    social.words = &social_word_content::words(g->data().get());
    social.guild.fighter = [g] {
        return g->state().empty() ? Dict{}
                                  : arena_client::to_json(arena_snapshot::build(*g, arena_snapshot::CURRENT));
    };
    social.guild.recalculate = [g] {
        if (!g->state().empty())
            g->recalculate();
    };
    // Without a loaded save the facts keep their defaults. The event fields are filled only when a
    // window is known, and `event_known` tells the two cases apart.
    social.reminder_facts = [g](int64_t now) {
        ReminderFacts f;
        if (g->state().empty())
            return f;
        const Dict &state = g->state().view();
        if (const std::optional<monthly_event::Window> w = monthly_event::window(*g)) {
            f.event_known = true;
            f.event_start = w->start;
            f.event_end = w->end;
            f.event_shop_end = w->shop_end;
            f.moon_wax = monthly_event::wallet(state);
        }
        f.blessing_end = ad_items::last_end(state, double(now));
        f.ash_enabled = g->part<ash_hour::Switch>().enabled;
        f.ash_running = ash_hour::active_at(now);
        // The content's figure is held between 0 and the currency cap, so a cap of -5 seconds
        // would count as 0.
        if (g->data())
            f.offline_cap_s =
                std::clamp<int64_t>(json::whole(json::rec(g->data()->balance, "offline"), "cap_seconds"), 0,
                                    GameState::CURRENCY_CAP);
        f.gold_per_minute = json::num(g->offline_rates(), "gold_per_minute", 0.0);
        f.to_daily_gift_s = attendance::seconds_to_reset(*g);
        return f;
    };
    link.analytics = &g->analytics();
    link.live = &g->cloud_live();
    return link;
}
