#include "screens/cloud/arena_ui.h"

#include "base/format.h"
#include "base/log.h"
#include "combat/combat_events.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "screens/cloud/arena_duel_hud.h"
#include "trials/arena_duel.h"
#include "ui/encounter_presentation.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

namespace arena_ui {
namespace {

void arena_fade(Node *node, bool hidden, bool touches) {
    auto *c = dynamic_cast<Control *>(node);
    if (!c)
        return;
    Color m = c->modulate();
    m.a = hidden ? 0.0f : 1.0f;
    c->set_modulate(m);
    if (touches)
        c->set_mouse_filter(hidden ? MouseFilter::Ignore : MouseFilter::Stop);
}

EncounterPresentation *arena_encounter(ScreenHost &host) {
    for (Node *child : host.children())
        if (auto *e = dynamic_cast<EncounterPresentation *>(child))
            return e;
    return nullptr;
}

} // namespace

std::string result_text(ScreenHost &host, const Dict &result) {
    const int64_t delta = json::whole(result, "delta");
    const std::string change = delta >= 0 ? fill("+%d", {delta}) : fill("%d", {delta});
    return fill("%s · %s %s", {ui_kit::tr_text(host, json::flag(result, "won") ? "Victory" : "Defeat"),
                               ui_kit::tr_text(host, "Points"), change});
}

void on_result(ScreenHost &host, const ArenaResultEvent &result) {
    log_line::info("ARENA_RESULT", result.success ? "won" : "lost");
    Dict shown = result.result;
    shown["won"] = result.success;
    host.feedback()._toast_message(result_text(host, shown));
}

void sync_hud(ScreenHost &host) {
    Control *space = host.battle().battle_space();
    if (!space)
        return;
    const GameState *game = host.session().game();
    const bool duel = game && arena_duel::active(*game);
    if (Node *plate = space->find("BattleStageOverlay", false))
        if (auto *c = dynamic_cast<Control *>(plate); c && c->is_visible() == duel)
            c->set_visible(!duel);
    arena_fade(space->find("BattleGoldReadout"), duel, false);
    arena_fade(space->find("AdGoldPill"), duel, false);
    arena_fade(host.find("PowerSavingButton"), duel, true);
    if (EncounterPresentation *encounter = arena_encounter(host))
        encounter->hide_gain_feed = duel;

    Node *hud = space->find(ArenaDuelHud::NAME, false);
    if (duel && !hud) {
        ArenaDuelHud *made = space->add(std::make_unique<ArenaDuelHud>(host));
        made->build();
    } else if (!duel && hud) {
        // Freed at the end of the frame: this update may run while the HUD's own frame work is
        // still listed.
        space->remove_child_later(hud);
    }
}

void show(ScreenHost & /*host*/) {
    log_line::info("MORVANE_ONLINE", "arena_ui: the arena screen is not available yet");
}

} // namespace arena_ui
