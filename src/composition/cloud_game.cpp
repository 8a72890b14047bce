#include "composition/cloud_game.h"

#include "game/game_state.h"
#include "save/game_saver.h"

CloudGame cloud_game_of(GameState &game) {
    GameState *g = &game;
    CloudGame link;
    link.diamonds = [g]() -> std::optional<int64_t> {
        if (g->state().empty())
            return std::nullopt;
        const Value *wallets = g->state().if_contains("wallets");
        if (!wallets || !wallets->is_object())
            return std::nullopt;
        return json::whole(wallets->get_object(), "diamond", 0);
    };
    link.set_diamonds = [g](int64_t diamonds) { json::rec_mut(g->state(), "wallets")["diamond"] = diamonds; };
    link.save = [g] {
        if (json::flag(g->save_game(), "ok"))
            return true;
        // The deferred save tries again; what it keeps is already in memory.
        g->saver().mark_pending();
        return false;
    };
    link.save_generation = [g] { return g->saver().generation(); };
    link.save_pending = [g] { return g->has_pending_save(); };
    link.changed = [g] { g->changed().emit(); };
    link.wait_for_save = [g] { g->wait_for_save(); };
    link.wipe_local_save = [g] { g->wipe_local_save(); };
    link.save_path = [g] { return g->save_path(); };
    link.analytics = &g->analytics();
    link.live = &g->cloud_live();
    return link;
}
