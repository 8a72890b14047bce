/*
 * Connects the game to the analytics sessions: `attach` sets the sessions up and subscribes to
 * combat events, and `on_combat_event` translates each event it knows into one typed call. Nothing
 * is kept here, so the caller holds the returned connection.
 */
#include "screens/cloud/analytics_sessions_ui.h"

#include "cloud/analytics_sessions.h"
#include "cloud/cloud_sync.h"
#include "combat/combat_events.h"
#include "game/game_state.h"

#include <type_traits>

namespace analytics_sessions_ui {

Connection attach(CloudSync &cloud, GameState &game, FileSystem *files, const Clock &clock,
                  analytics_sessions::BootSteps *boot) {
    // The state is read through this pointer whenever analytics ask for it, so the game must
    // outlive the attached analytics.
    GameState *played = &game;
    analytics_sessions::Sessions &sessions =
        cloud.attach_analytics(game.analytics(), clock, files, [played] { return &played->state().view(); });
    // Boot steps are handed over before the combat subscription is made.
    if (boot)
        sessions.take_boot_steps(*boot);
    analytics_sessions::Sessions *heard = &sessions;
    return game.combat_event().connect([heard](const CombatEvent &event) { on_combat_event(*heard, event); });
}

void on_combat_event(analytics_sessions::Sessions &sessions, const CombatEvent &event) {
    // Event types without a branch compile to nothing and are ignored.
    std::visit(
        [&sessions](const auto &e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, StageResultEvent>) {
                // A result that is neither won nor lost is not reported, so a false `success`
                // passed on below means a lost fight.
                if (!e.success && !e.failed)
                    return;
                // The event's own stage wins; without one the record's "stage" is used, and 0 if
                // that is missing too.
                sessions.fight_result({e.stage.value_or(json::whole(e.record, "stage", 0)), e.success, e.boss,
                                       json::flag(e.record, "first_clear"),
                                       json::flag(e.record, "region_boss")});
            } else if constexpr (std::is_same_v<E, DungeonStartEvent>) {
                sessions.dungeon_start(e.id);
            } else if constexpr (std::is_same_v<E, DungeonResultEvent>) {
                sessions.dungeon_result(e.id, e.success);
            } else if constexpr (std::is_same_v<E, TrialStartEvent>) {
                sessions.trial_start(e.rank);
            } else if constexpr (std::is_same_v<E, TrialResultEvent>) {
                sessions.trial_result(e.rank, e.success);
            }
        },
        static_cast<const CombatEventVariant &>(event));
}

} // namespace analytics_sessions_ui
