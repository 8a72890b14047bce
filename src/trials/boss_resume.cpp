#include "trials/boss_resume.h"

#include "base/log.h"
#include "cloud/competitive_client.h"
#include "cloud/guild_client.h"
#include "cloud/online_social.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "game/game_state.h"
#include "trials/arena_duel.h"
#include "trials/dungeons.h"

namespace boss_resume {

double most_damage(const GameState &game) {
    const DungeonRun &run = game.combat().dungeon;
    return competitive_client::bars_hold(run.bars, dungeons::world_boss_bar_hp(run, run.bars));
}

void on_pause(GameState &game, OnlineSocial &social) {
    const Dict attempt = dungeons::boss_attempt(game);
    const std::string id = json::text(attempt, "attempt");
    FileSystem *files = social.files();
    if (id.empty() || !files)
        return;
    const std::string week = json::text(attempt, "week");
    const double damage = json::num(attempt, "damage");
    if (json::flag(attempt, "guild")) {
        // The guild client keeps it for the account that started the attack.
        social.guild().remember(id, week, damage);
        return;
    }
    // A damage that is no number is not kept: the closing on return refuses it as well.
    if (const std::optional<double> kept = competitive_client::sendable_damage(damage, most_damage(game)))
        competitive_client::_remember(
            *files, competitive_client::PendingFinish{social.uid(), id, week, *kept}, social.now_s());
}

OpenFight open_result(GameState &game) {
    const Dict attempt = dungeons::boss_attempt(game);
    if (!attempt.empty())
        return OpenFight{dungeons::boss_event(attempt), attempt};
    if (!arena_duel::active(game.combat()))
        return {};
    // The server settled the duel before it played: its result is all there is to hand back.
    Dict result = arena_duel::result_of(game);
    if (result.empty()) {
        log_line::info("ARENA_RESULT", "a duel without a held result ends with the reload");
        return {};
    }
    return OpenFight{std::string(ArenaResultEvent::KIND), std::move(result)};
}

void deliver(GameState &game, const OpenFight &open) {
    if (open.empty())
        return;
    if (open.event == ArenaResultEvent::KIND) {
        game.emit_combat(
            ArenaResultEvent{.success = json::flag(open.payload, "won"), .result = open.payload});
        return;
    }
    game.emit_combat(combat_events::boss_attempt_result(open.event, open.payload));
}

void retry(OnlineSocial &social) {
    competitive_client::retry_all_pending(social);
}

} // namespace boss_resume
